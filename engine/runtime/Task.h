#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

class Runtime;

// Whatever a controller uses to identify itself: its address. Every task and
// timed call belongs to one, and Runtime::StopAll(owner) ends them together.
using Owner = const void*;

// One running flow: a task started on the runtime together with every task it
// is awaiting. The runtime owns it; awaitables reach the runtime through it.
struct Flow {
    Runtime* runtime = nullptr;
    Owner owner = nullptr;
    uint64_t id = 0;
    int resuming = 0;      // > 0 while its code is on the stack
    bool stopped = false;  // ended by its owner; destroyed once it suspends
};

namespace detail {

class TaskPromiseBase {
public:
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            auto next = self.promise().continuation_;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception_ = std::current_exception(); }

    Flow* flow() const { return flow_; }
    void Attach(Flow* flow, std::coroutine_handle<> continuation) {
        flow_ = flow;
        continuation_ = continuation;
    }
    void RethrowIfFailed() {
        if (exception_) std::rethrow_exception(exception_);
    }
    std::exception_ptr exception() const { return exception_; }

private:
    Flow* flow_ = nullptr;
    std::coroutine_handle<> continuation_;
    std::exception_ptr exception_;
};

template <typename T>
class TaskPromise;

}  // namespace detail

// A resumable task: a C++20 coroutine that runs on the game thread and waits
// with `co_await` (WaitSeconds, WaitFrame, WaitUntil, an HTTP request, or
// another Task). A Task does nothing until it is started with
// Runtime::Start(owner, task) or awaited by a task that is running. Destroying
// a Task destroys its coroutine and everything it is awaiting, which cancels
// their waits; that is how stopping an owner ends its flows at once.
template <typename T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Awaiting a task runs it inside the awaiting task's flow and answers its result.
    class Awaiter {
    public:
        explicit Awaiter(Handle child) : child_(child) {}
        bool await_ready() const noexcept { return !child_ || child_.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child_.promise().Attach(parent.promise().flow(), parent);
            return child_;
        }
        T await_resume() {
            if constexpr (std::is_void_v<T>) {
                if (child_) child_.promise().RethrowIfFailed();
            } else {
                if (!child_) return T{};
                child_.promise().RethrowIfFailed();
                return child_.promise().TakeResult();
            }
        }

    private:
        Handle child_;
    };
    Awaiter operator co_await() && noexcept { return Awaiter(handle_); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {

template <typename T>
class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object() { return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this)); }
    template <typename U>
    void return_value(U&& value) {
        result_.emplace(std::forward<U>(value));
    }
    T TakeResult() { return result_ ? std::move(*result_) : T{}; }

private:
    std::optional<T> result_;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object() {
        return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this));
    }
    void return_void() {}
};

}  // namespace detail

}  // namespace engine
