#pragma once

// The game thread's frame loop and clock. Everything the game does happens
// inside Runtime::RunFrame on the game thread.
//
//   auto& rt = engine::Runtime::Current();
//   rt.After(this, 2.0, [this] { HideBanner(); });          // once, 2 s from now
//   rt.Every(this, 1.0, [this] { TickGameTime(); });        // every second
//   rt.OnFrame(this, [this](double dt) { Poll(dt); });       // every frame
//   rt.OnAnimate(this, [this](double dt) { tween.Step(dt); }); // every frame, before timed calls
//   rt.Start(this, PlayNotices());                          // a Task coroutine:
//       Task<> PlayNotices() {
//           co_await WaitSeconds(0.5);                      //   runtime seconds
//           co_await WaitFrame();                           //   the next frame
//           co_await WaitUntil([&] { return closed; });     //   checked every frame
//           auto answer = co_await Fetch(request);          //   engine/http
//       }
//   rt.StopAll(this);  // cancels this owner's calls and ends its tasks at once
//
//   // from any other thread:
//   rt.Post(this, [this, text] { OnMessage(text); });       // runs on the game thread
//
// Time is the runtime's clock (`Now()`, seconds): the desktop advances it by
// real time, tests and the simulator call `Advance` / `RunFrame` by hand, so
// animations, timers and time-outs never look at the wall clock. `UnixTime()`
// is the calendar time that goes with the clock; nothing else reads the time.
//
// One frame: the clock moves by dt, posted work runs, then animation steps,
// then due timed calls in time order, then per-frame updates (which also resume WaitFrame/WaitUntil).
// Calls registered during a phase first run in the next frame's phase, so a
// zero delay never loops within one frame.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/Task.h"

namespace engine {

// Identifies one timed call or per-frame update; 0 is "none".
using CallId = uint64_t;
// Identifies one started task (flow); 0 is "none".
using TaskId = uint64_t;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The process-wide runtime; tests replace it with a fresh one.
    static Runtime& Current();
    static std::shared_ptr<Runtime> CurrentShared();
    static void SetCurrent(std::shared_ptr<Runtime> runtime);

    // --- clock ---
    // Seconds since the runtime started, advanced only by frames.
    double Now() const { return now_; }
    // Frames run so far.
    uint64_t Frame() const { return frame_; }
    // Calendar time (seconds since 1970-01-01 UTC) that moves with the clock.
    double UnixTime() const { return unixAtZero_ + now_; }
    // Sets the calendar time at the current clock reading (the desktop sets it
    // from the system clock at start; tests pick a date).
    void SetUnixTime(double secondsSinceEpoch) { unixAtZero_ = secondsSinceEpoch - now_; }

    // --- frames ---
    // Runs one frame after `dt` seconds (negative counts as 0).
    void RunFrame(double dt);
    // Runs frames of at most `step` seconds until `seconds` have passed (in
    // fast-forward mode, FastForward's frames).
    void Advance(double seconds, double step = 1.0 / 60.0);

    // --- fast-forward: headless play at machine speed ---
    // Each frame jumps the clock to the next due timed call instead of a
    // fixed step, so every wait and animation still ends in order.
    bool fastForward = false;
    // When the next timed call is due (infinity when none is pending).
    double NextDue() const;
    // Lets `seconds` pass in fast-forward frames.
    void FastForward(double seconds);
    // Fast-forward frames until `done` holds (checked after each frame) or
    // `limit` seconds have passed; answers whether it holds.
    bool FastForwardUntil(const std::function<bool()>& done, double limit);

    // --- timed calls and updates ---
    CallId After(Owner owner, double seconds, std::function<void()> call);
    // First call `interval` seconds from now. A frame longer than the interval
    // makes up every missed call in that frame; a non-positive interval calls
    // once per frame.
    CallId Every(Owner owner, double interval, std::function<void()> call);
    CallId OnFrame(Owner owner, std::function<void(double dt)> update);
    // A per-frame update that runs before the frame's timed calls: animation
    // steps go here, so a flow that waits an animation's length (a timed call
    // or WaitSeconds) finds the animation at its end.
    CallId OnAnimate(Owner owner, std::function<void(double dt)> update);
    // Cancels one call; unknown or finished ids are ignored.
    void Cancel(CallId id);
    bool IsPending(CallId id) const;

    // --- tasks ---
    // Runs the task at once up to its first wait; it then resumes on later frames.
    TaskId Start(Owner owner, Task<> task);
    // Ends one task (and whatever it awaits).
    void Stop(TaskId id);
    bool IsRunning(TaskId id) const;
    size_t RunningTasks(Owner owner) const;

    // Cancels every timed call, update, queued post and task of `owner`. A task
    // that stops its own owner runs on to its next wait and ends there.
    void StopAll(Owner owner);

    // --- hand-off from other threads (thread-safe) ---
    // Queues work for the game thread; it runs at the start of the next frame.
    void Post(std::function<void()> work) { Post(nullptr, std::move(work)); }
    // The same, dropped if the owner is stopped before it runs.
    void Post(Owner owner, std::function<void()> work);
    size_t PendingPosts() const;

    // For awaitables: resumes a coroutine of `flow` and ends the flow when it
    // has finished or was stopped meanwhile.
    void Resume(Flow* flow, std::coroutine_handle<> handle);

private:
    struct Call {
        Owner owner = nullptr;
        double due = 0;
        double interval = -1;  // < 0: once
        uint64_t frameAdded = 0;
        std::function<void()> timed;
        std::function<void(double)> update;
    };
    struct Running {
        Flow flow;
        Task<> root;
    };
    struct Posted {
        Owner owner;
        std::function<void()> work;
    };

    CallId Add(std::shared_ptr<Call> call);
    void RunPosted();
    void RunTimers();
    void RunUpdates(std::map<CallId, std::shared_ptr<Call>>& updates, double dt);
    void EndFlow(TaskId id);
    // One fast-forward frame, at most up to `end`.
    void FastForwardFrame(double end);
    void FinishIfDone(Flow* flow);

    double now_ = 0;
    double unixAtZero_ = 0;
    uint64_t frame_ = 0;
    uint64_t nextId_ = 1;
    int zeroFrames_ = 0;  // fast-forward frames in a row that did not move the clock
    std::map<CallId, std::shared_ptr<Call>> timers_;
    std::map<CallId, std::shared_ptr<Call>> updates_;
    std::map<CallId, std::shared_ptr<Call>> animations_;
    std::map<TaskId, std::unique_ptr<Running>> flows_;
    std::vector<CallId> updateIds_;  // RunUpdates' list of the frame's updates

    mutable std::mutex postMutex_;
    std::deque<Posted> posted_;
};

}  // namespace engine
