#pragma once

// The waits a Task can `co_await` (see Runtime.h). Each registers itself with
// the runtime of the task's flow while suspended and unregisters when it is
// destroyed, so ending a task mid-wait leaves nothing behind.

#include <coroutine>
#include <functional>
#include <utility>

#include "engine/runtime/Runtime.h"

namespace engine {

namespace detail {
// Base of waits registered as one runtime call; cancels it on destruction.
class RegisteredWait {
public:
    RegisteredWait() = default;
    RegisteredWait(const RegisteredWait&) = delete;
    RegisteredWait& operator=(const RegisteredWait&) = delete;
    ~RegisteredWait() {
        if (runtime_ && call_) runtime_->Cancel(call_);
    }

protected:
    template <typename P>
    static Flow* FlowOf(std::coroutine_handle<P> handle) {
        return handle.promise().flow();
    }
    Runtime* runtime_ = nullptr;
    CallId call_ = 0;
};
}  // namespace detail

// Resumes after `seconds` of runtime clock (at the earliest on the next frame).
class WaitSeconds : public detail::RegisteredWait {
public:
    explicit WaitSeconds(double seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Flow* flow = FlowOf(handle);
        runtime_ = flow->runtime;
        call_ = runtime_->After(flow, seconds_, [flow, handle] { flow->runtime->Resume(flow, handle); });
    }
    void await_resume() noexcept { call_ = 0; }

private:
    double seconds_;
};

// Resumes on the next frame.
class WaitFrame : public detail::RegisteredWait {
public:
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Flow* flow = FlowOf(handle);
        runtime_ = flow->runtime;
        call_ = runtime_->OnFrame(flow, [this, flow, handle](double) {
            runtime_->Cancel(call_);
            call_ = 0;
            flow->runtime->Resume(flow, handle);
        });
    }
    void await_resume() noexcept {}
};

// Goes on at once when the condition already holds, else checks it once per
// frame and resumes in the first frame where it holds.
class WaitUntil : public detail::RegisteredWait {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const { return !condition_ || condition_(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Flow* flow = FlowOf(handle);
        runtime_ = flow->runtime;
        call_ = runtime_->OnFrame(flow, [this, flow, handle](double) {
            if (!condition_()) return;
            runtime_->Cancel(call_);
            call_ = 0;
            flow->runtime->Resume(flow, handle);
        });
    }
    void await_resume() noexcept {}

private:
    std::function<bool()> condition_;
};

}  // namespace engine
