/*
 * Moves game time forward frame by frame, running posted work, animations, timers and updates in
 * that order, and drives coroutine tasks that may be resumed from inside any of them. Calls and
 * tasks draw their ids from one rising counter, so map order is the order of adding. A callback
 * may add or cancel calls, itself included, because the loops hold a shared pointer to the call
 * they run. Only the posted queue is locked; everything else expects a single thread.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {
std::shared_ptr<Runtime>& Slot() {
    // Starts empty, and SetCurrent with null empties it again; the next CurrentShared then builds
    // a fresh runtime.
    static std::shared_ptr<Runtime> current;
    return current;
}

// A failing call is a bug, but one faulty timer must not take the game down.
template <typename F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error("Runtime: a {} failed: {}", what, e.what());
    } catch (...) {
        Log::Error("Runtime: a {} failed", what);
    }
}
}  // namespace

Runtime::Runtime() = default;

Runtime::~Runtime() {
    // Tasks go first: their waits unregister from the maps below.
    auto flows = std::move(flows_);
    flows.clear();
}

Runtime& Runtime::Current() {
    return *CurrentShared();
}

std::shared_ptr<Runtime> Runtime::CurrentShared() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<Runtime>();
    return slot;
}

void Runtime::SetCurrent(std::shared_ptr<Runtime> runtime) {
    Slot() = std::move(runtime);
}

void Runtime::RunFrame(double dt) {
    if (!(dt > 0)) dt = 0;  // also catches NaN
    now_ += dt;
    // Clock and frame number move before any phase. A call added between frames carries the older
    // number and runs in this frame, while an update added during the frame carries this number
    // and waits.
    ++frame_;
    RunPosted();
    RunUpdates(animations_, dt);
    RunTimers();
    RunUpdates(updates_, dt);
}

void Runtime::Advance(double seconds, double step) {
    if (fastForward) return FastForward(seconds);
    // A zero, negative or NaN step would keep the loop below from ever reaching `end`.
    if (!(step > 0)) step = 1.0 / 60.0;
    const double end = now_ + std::max(0.0, seconds);
    // Step by absolute targets so rounding never adds a stray frame.
    while (now_ < end) RunFrame(std::min(step, end - now_));
}

double Runtime::NextDue() const {
    double next = std::numeric_limits<double>::infinity();
    // Only timers count here. Animations and updates do not shorten a jump; they get the whole of
    // it as one dt.
    for (const auto& [id, call] : timers_) next = std::min(next, call->due);
    return next;
}

void Runtime::FastForwardFrame(double end) {
    // A once-per-frame call is always due: after a run of frames that did not
    // move the clock, step on so such a call cannot hold time still.
    constexpr int kMaxZeroFrames = 64;
    constexpr double kStep = 1.0 / 60.0;
    // With now_ at 2, `end` at 10 and the next timer at 2.5, dt is 0.5. Without timers the
    // infinity clamps to `end`, and an overdue timer clamps to now_ and gives 0. The clamp needs
    // now_ <= end, which both callers check.
    double dt = std::clamp(NextDue(), now_, end) - now_;
    // The first 64 frames in a row without movement are let through; the next one steps by up to
    // 1/60 s, never past `end`.
    if (dt <= 0 && ++zeroFrames_ > kMaxZeroFrames) dt = std::min(kStep, end - now_);
    if (dt > 0) zeroFrames_ = 0;
    RunFrame(dt);
}

void Runtime::FastForward(double seconds) {
    const double end = now_ + std::max(0.0, seconds);
    while (now_ < end) FastForwardFrame(end);
}

bool Runtime::FastForwardUntil(const std::function<bool()>& done, double limit) {
    const double end = now_ + std::max(0.0, limit);
    // The condition is tested before the limit, so one that comes true in the last frame still
    // counts, and one already true runs no frame.
    while (!done()) {
        if (now_ >= end) return false;
        FastForwardFrame(end);
    }
    return true;
}

CallId Runtime::Add(std::shared_ptr<Call> call) {
    const CallId id = nextId_++;
    // The kind of call is told by whether `update` is set, so a call with an empty one would land
    // among the timers.
    call->frameAdded = frame_;
    (call->update ? updates_ : timers_).emplace(id, std::move(call));
    return id;
}

CallId Runtime::OnAnimate(Owner owner, std::function<void(double)> update) {
    auto c = std::make_shared<Call>();
    c->owner = owner;
    c->update = update ? std::move(update) : [](double) {};
    // Stored here rather than through Add, which chooses only between updates and timers.
    const CallId id = nextId_++;
    c->frameAdded = frame_;
    animations_.emplace(id, std::move(c));
    return id;
}

CallId Runtime::After(Owner owner, double seconds, std::function<void()> call) {
    auto c = std::make_shared<Call>();
    c->owner = owner;
    c->due = now_ + std::max(0.0, seconds);
    c->timed = std::move(call);
    return Add(std::move(c));
}

CallId Runtime::Every(Owner owner, double interval, std::function<void()> call) {
    auto c = std::make_shared<Call>();
    c->owner = owner;
    // Zero, and anything negative or NaN, means once per frame; a negative interval is kept for
    // calls that fire once.
    c->interval = std::max(0.0, interval);
    c->due = now_ + c->interval;
    c->timed = std::move(call);
    return Add(std::move(c));
}

CallId Runtime::OnFrame(Owner owner, std::function<void(double)> update) {
    auto c = std::make_shared<Call>();
    c->owner = owner;
    c->update = std::move(update);
    // An empty function is replaced so that Add still files the call as an update and RunUpdates
    // can call it.
    if (!c->update) c->update = [](double) {};
    return Add(std::move(c));
}

void Runtime::Cancel(CallId id) {
    // An id lives in at most one map, so the search ends at the first hit; an unknown id does
    // nothing.
    if (timers_.erase(id) == 0 && updates_.erase(id) == 0) animations_.erase(id);
}

bool Runtime::IsPending(CallId id) const {
    return timers_.count(id) || updates_.count(id) || animations_.count(id);
}

void Runtime::RunPosted() {
    // Only what was queued before this frame; work posted meanwhile waits a frame.
    size_t count = PendingPosts();
    while (count-- > 0) {
        Posted next;
        {
            // The lock covers only taking the item out. The work runs after it is released, so it
            // can call Post or StopAll without blocking on itself.
            std::lock_guard lock(postMutex_);
            // Earlier work may have called StopAll and left fewer items than were counted.
            if (posted_.empty()) break;
            next = std::move(posted_.front());
            posted_.pop_front();
        }
        if (next.work) Guarded("posted work", next.work);
    }
}

void Runtime::RunTimers() {
    // Timers added while this phase runs first fire in the next frame.
    const CallId limit = nextId_;
    // Each round searches afresh for the earliest due timer, since the call just run may have
    // added or cancelled some.
    for (;;) {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end() && it->first < limit; ++it) {
            const Call& c = *it->second;
            if (c.due > now_) continue;
            // For these calls frameAdded also records the last frame they ran in, which keeps this
            // loop from picking them forever.
            if (c.interval == 0 && c.frameAdded == frame_) continue;  // once per frame
            // The strict comparison leaves equal due times to the lower id, the one added first.
            if (best == timers_.end() || c.due < best->second->due) best = it;
        }
        if (best == timers_.end()) return;
        std::shared_ptr<Call> call = best->second;
        if (call->interval < 0) {
            // Removed before it runs, so IsPending is already false inside the call; the local
            // pointer keeps it alive.
            timers_.erase(best);
        } else if (call->interval == 0) {
            call->frameAdded = frame_;
        } else {
            // Counted from the due time, not from now_, so the rhythm does not drift and missed
            // beats are made up. With interval 1 and due 1, a frame ending at 3.5 fires three
            // times and leaves due at 4.
            call->due += call->interval;
        }
        Guarded("timed call", call->timed);
    }
}

void Runtime::RunUpdates(std::map<CallId, std::shared_ptr<Call>>& updates, double dt) {
    if (updates.empty()) return;
    // The list's room is kept from frame to frame (a frame run inside an update takes its own).
    std::vector<CallId> ids = std::move(updateIds_);
    ids.clear();
    // Ids are gathered first because an update may add or erase entries while the map would be
    // walked.
    for (const auto& [id, call] : updates)
        if (call->frameAdded < frame_) ids.push_back(id);
    for (CallId id : ids) {
        auto it = updates.find(id);
        if (it == updates.end()) continue;  // cancelled by an earlier update
        std::shared_ptr<Call> call = it->second;
        Guarded("frame update", [&] { call->update(dt); });
    }
    updateIds_ = std::move(ids);
}

TaskId Runtime::Start(Owner owner, Task<> task) {
    if (!task.Valid()) return 0;
    const TaskId id = nextId_++;
    auto running = std::make_unique<Running>();
    running->flow = Flow{this, owner, id};
    running->root = std::move(task);
    Flow* flow = &running->flow;
    auto handle = running->root.handle();
    handle.promise().Attach(flow, nullptr);
    // Registered before the first resume, so the task can be found by its id while it runs. It
    // runs up to its first suspension inside Start and may have ended by the time the id is
    // returned.
    flows_.emplace(id, std::move(running));
    Resume(flow, handle);
    return id;
}

void Runtime::Resume(Flow* flow, std::coroutine_handle<> handle) {
    // Counts nested resumes, so a flow whose coroutine is still on the stack is not destroyed
    // under it.
    ++flow->resuming;
    handle.resume();
    --flow->resuming;
    // This may destroy the flow, so it must not be touched afterwards.
    FinishIfDone(flow);
}

void Runtime::FinishIfDone(Flow* flow) {
    if (flow->resuming > 0) return;
    auto it = flows_.find(flow->id);
    if (it == flows_.end()) return;
    Running& running = *it->second;
    if (!flow->stopped && !running.root.Done()) return;
    if (running.root.Done()) {
        // The exception goes no further than the log; rethrowing it here is only the way to read
        // its message.
        if (auto error = running.root.handle().promise().exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error("Task ended by an exception: {}", e.what());
            } catch (...) {
                Log::Error("Task ended by an exception");
            }
        }
    }
    EndFlow(flow->id);
}

void Runtime::EndFlow(TaskId id) {
    auto it = flows_.find(id);
    if (it == flows_.end()) return;
    // Take it out first: destroying the coroutines runs their waits' destructors.
    std::unique_ptr<Running> running = std::move(it->second);
    flows_.erase(it);
    running.reset();
}

void Runtime::Stop(TaskId id) {
    auto it = flows_.find(id);
    if (it == flows_.end()) return;
    Flow& flow = it->second->flow;
    // Marked at once, so IsRunning turns false even when a task stops itself; the outermost Resume
    // then destroys it through FinishIfDone.
    flow.stopped = true;
    if (flow.resuming == 0) EndFlow(id);
}

bool Runtime::IsRunning(TaskId id) const {
    auto it = flows_.find(id);
    return it != flows_.end() && !it->second->flow.stopped;
}

size_t Runtime::RunningTasks(Owner owner) const {
    size_t n = 0;
    for (const auto& [id, running] : flows_)
        if (running->flow.owner == owner && !running->flow.stopped) ++n;
    return n;
}

void Runtime::StopAll(Owner owner) {
    std::erase_if(timers_, [owner](const auto& entry) { return entry.second->owner == owner; });
    std::erase_if(updates_, [owner](const auto& entry) { return entry.second->owner == owner; });
    std::erase_if(animations_, [owner](const auto& entry) { return entry.second->owner == owner; });
    {
        std::lock_guard lock(postMutex_);
        // Posts without an owner are kept even when StopAll is given an empty owner, unlike the
        // calls and tasks.
        std::erase_if(posted_, [owner](const Posted& p) { return owner && p.owner == owner; });
    }
    std::vector<TaskId> ids;
    for (const auto& [id, running] : flows_)
        if (running->flow.owner == owner) ids.push_back(id);
    // Stop erases from flows_, hence the copied ids. Should ending one task also end another, its
    // later Stop finds nothing and returns.
    for (TaskId id : ids) Stop(id);
}

void Runtime::Post(Owner owner, std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back({owner, std::move(work)});
}

size_t Runtime::PendingPosts() const {
    // The count can be out of date once the lock is released, as another thread may post.
    std::lock_guard lock(postMutex_);
    return posted_.size();
}

}  // namespace engine
