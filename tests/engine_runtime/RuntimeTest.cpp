/*
 * Drives a Runtime by hand, one frame at a time, and checks when timed calls, frame callbacks,
 * tasks and work posted from another thread run relative to one another. The clock moves only
 * through RunFrame and Advance, so the expected orders and counts are exact and no test has to
 * sleep. Callbacks leave their trace in a shared log or in local counters, which are compared
 * after the frames. Calls and tasks are registered under an owner's address, and StopAll on that
 * address ends them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Wait.h"

using engine::Runtime;
using engine::Task;
using engine::WaitFrame;
using engine::WaitSeconds;
using engine::WaitUntil;

namespace {

struct Controller {};  // any object serves as an owner

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEcho(false); }
    Runtime rt;
    Controller a, b;
    std::vector<std::string> log;
};

TEST_F(RuntimeTest, TimedCallsFireInClockOrderAndCancelById) {
    rt.After(&a, 2.0, [&] { log.push_back("2s"); });
    rt.After(&a, 0.5, [&] { log.push_back("0.5s"); });
    auto cancelled = rt.After(&a, 1.0, [&] { log.push_back("cancelled"); });
    rt.After(&a, 0.0, [&] { log.push_back("0s"); });
    rt.Cancel(cancelled);
    EXPECT_FALSE(rt.IsPending(cancelled));

    rt.RunFrame(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"0s"}));
    // One long frame fires everything that came due, earliest first.
    rt.RunFrame(5.0);
    // The clock now stands at 5.4 s, past both 0.5 and 2.0. The 2 s call was registered first, so
    // this order comes from the due times.
    EXPECT_EQ(log, (std::vector<std::string>{"0s", "0.5s", "2s"}));
}

TEST_F(RuntimeTest, RepeatingCallsMakeUpMissedTicksAndStopWithTheirOwner) {
    int ticks = 0, perFrame = 0, other = 0;
    rt.Every(&a, 1.0, [&] { ++ticks; });
    rt.Every(&a, 0.0, [&] { ++perFrame; });
    rt.Every(&b, 1.0, [&] { ++other; });
    rt.Advance(3.5, 0.25);  // 14 frames
    // The clock is at 3.5 s, so the 1 s period came due at 1, 2 and 3.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(perFrame, 14);
    rt.RunFrame(2.0);  // two missed ticks in one frame
    EXPECT_EQ(ticks, 5);
    // A zero period means once per frame however long the frame is, so it has nothing to make up.
    EXPECT_EQ(perFrame, 15);

    rt.StopAll(&a);
    rt.Advance(3.0);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(perFrame, 15);
    // Three ticks by 3.5 s, two more by 5.5 s, and those at 6, 7 and 8 s by the end at 8.5 s.
    EXPECT_EQ(other, 8);  // b's calls are untouched
}

TEST_F(RuntimeTest, CallsAddedDuringAFrameFirstRunInTheNextFrame) {
    std::vector<double> dts;
    rt.OnFrame(&a, [&](double dt) {
        dts.push_back(dt);
        if (dts.size() == 1) rt.OnFrame(&a, [&](double) { log.push_back("late update"); });
    });
    // A zero delay scheduled from a timed call must not loop within the frame.
    std::function<void()> again = [&] {
        log.push_back("tick");
        rt.After(&a, 0.0, again);
    };
    rt.After(&a, 0.0, again);
    rt.RunFrame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"tick"}));
    rt.RunFrame(0.2);
    // In the second frame the timed call comes before the frame callback that the first frame
    // added.
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "tick", "late update"}));
    EXPECT_EQ(dts, (std::vector<double>{0.1, 0.2}));
    // The last tick has rescheduled itself, and these callbacks refer to locals of this test, so
    // they are stopped while those locals still exist.
    rt.StopAll(&a);
}

Task<int> Twice(int x) {
    co_await WaitSeconds(1.0);
    co_return 2 * x;
}

TEST_F(RuntimeTest, TasksWaitForSecondsFramesConditionsAndOtherTasks) {
    bool open = false;
    int doubled = 0;
    // A coroutine lambda reaches its captures through the closure object, so the closure has to be
    // a named local that outlives the task.
    auto flow = [&]() -> Task<> {
        log.push_back("start");
        co_await WaitSeconds(1.5);
        log.push_back("after 1.5s");
        co_await WaitFrame();
        log.push_back("next frame");
        co_await WaitUntil([&] { return true; });  // already true: no wait
        log.push_back("condition held");
        co_await WaitUntil([&] { return open; });
        log.push_back("opened");
        doubled = co_await Twice(21);
        log.push_back("done");
    };
    auto id = rt.Start(&a, flow());
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));  // runs at once up to its first wait

    rt.Advance(1.0);
    EXPECT_EQ(log.size(), 1u);
    rt.Advance(0.5);
    EXPECT_EQ(log.back(), "after 1.5s");
    rt.RunFrame(0.0);
    // One frame of zero length ends WaitFrame and also runs through the condition that already
    // holds, so two lines are added at once.
    EXPECT_EQ(log.back(), "condition held");
    rt.Advance(10.0);
    EXPECT_EQ(log.back(), "condition held");
    open = true;
    rt.RunFrame(0.0);
    EXPECT_EQ(log.back(), "opened");
    EXPECT_TRUE(rt.IsRunning(id));
    // Twice began its 1 s wait in the frame that saw the condition open. Its end and the
    // resumption of the awaiting flow both happen within this second.
    rt.Advance(1.0);
    EXPECT_EQ(log.back(), "done");
    EXPECT_EQ(doubled, 42);
    EXPECT_FALSE(rt.IsRunning(id));
    EXPECT_EQ(rt.RunningTasks(&a), 0u);
}

// Its destructor writes to the log, which makes the destruction of a suspended coroutine frame
// visible.
struct Guard {
    std::vector<std::string>& log;
    std::string name;
    ~Guard() { log.push_back(name + " unwound"); }
};

Task<> Child(std::vector<std::string>& log) {
    Guard guard{log, "child"};
    co_await WaitSeconds(10.0);
    log.push_back("child resumed");
}

TEST_F(RuntimeTest, StoppingAnOwnerEndsItsFlowsAndEverythingTheyAwait) {
    // Takes the log as a parameter, since parameters are kept in the coroutine frame while
    // captures would stay in the closure.
    auto parent = [](std::vector<std::string>& log) -> Task<> {
        Guard guard{log, "parent"};
        co_await Child(log);
        log.push_back("parent resumed");
    };
    rt.Start(&a, parent(log));
    bool bDone = false;
    auto other = [](bool& done) -> Task<> {
        co_await WaitSeconds(1.0);
        done = true;
    };
    rt.Start(&b, other(bDone));
    // The parent has already run into Child and both are suspended, yet only the started task is
    // counted, not the one it awaits.
    EXPECT_EQ(rt.RunningTasks(&a), 1u);

    rt.StopAll(&a);
    EXPECT_EQ(log, (std::vector<std::string>{"child unwound", "parent unwound"}));
    EXPECT_EQ(rt.RunningTasks(&a), 0u);
    // Longer than Child's 10 s wait, so a timer that survived the stop would show up in the log.
    rt.Advance(20.0);
    EXPECT_EQ(log.size(), 2u);  // nothing resumed after the stop
    EXPECT_TRUE(bDone);
}

TEST_F(RuntimeTest, ATaskThatStopsItsOwnOwnerEndsAtItsNextWait) {
    auto flow = [](Runtime& rt, const void* owner, std::vector<std::string>& log) -> Task<> {
        // The coroutine is executing here and cannot be destroyed under its own feet, so the stop
        // takes effect when it next suspends.
        rt.StopAll(owner);
        log.push_back("ran on");
        co_await WaitFrame();
        log.push_back("never");
    };
    rt.Start(&a, flow(rt, &a, log));
    rt.Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"ran on"}));
    EXPECT_EQ(rt.RunningTasks(&a), 0u);
}

TEST_F(RuntimeTest, AnExceptionEndsOnlyItsTaskWithALogLine) {
    // Empties the recent lines so that the last one checked below comes from this test.
    engine::Log::ClearRecent();
    auto failing = []() -> Task<> {
        co_await WaitFrame();
        throw std::runtime_error("bad record");
    };
    auto caught = [](std::vector<std::string>& log) -> Task<> {
        try {
            // The inner task throws after its wait, and the exception surfaces at this co_await,
            // where the awaiting task can catch it.
            co_await []() -> Task<int> {
                co_await WaitFrame();
                throw std::runtime_error("inner");
            }();
        } catch (const std::exception& e) {
            log.push_back(e.what());
        }
    };
    rt.Start(&a, failing());
    rt.Start(&a, caught(log));
    rt.Advance(0.1);
    EXPECT_EQ(rt.RunningTasks(&a), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    auto lines = engine::Log::Recent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Task ended by an exception: bad record");
}

TEST_F(RuntimeTest, OtherThreadsHandWorkToTheGameThreadInOrder) {
    const auto gameThread = std::this_thread::get_id();
    std::vector<int> seen;
    bool offThread = false;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            rt.Post([&, i] {
                seen.push_back(i);
                // No lock is needed on these locals: the worker only queues the callbacks, and
                // they run inside RunFrame after the join.
                offThread |= std::this_thread::get_id() != gameThread;
            });
        rt.Post(&b, [&] { seen.push_back(-1); });  // dropped: b stops first
    });
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs until a frame
    rt.StopAll(&b);
    rt.RunFrame(0.0);
    ASSERT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_FALSE(offThread);
    EXPECT_EQ(rt.PendingPosts(), 0u);
}

TEST_F(RuntimeTest, TheCalendarTimeMovesWithTheClock) {
    rt.SetUnixTime(1'700'000'000.0);
    rt.Advance(90.0, 1.0);
    EXPECT_DOUBLE_EQ(rt.UnixTime(), 1'700'000'090.0);
    EXPECT_DOUBLE_EQ(rt.Now(), 90.0);
    EXPECT_EQ(rt.Frame(), 90u);
}

}  // namespace

// Each frame runs animation steps, then due timers, then frame callbacks. Steps of 0.25 add up to
// exactly 0.5 in binary, so the second frame's timer finds the animation complete.
TEST_F(RuntimeTest, AnimationStepsRunBeforeTimedCallsAndUpdates) {
    double animated = 0;
    rt.OnAnimate(&a, [&](double dt) {
        animated += dt;
        log.push_back("animate");
    });
    rt.OnFrame(&a, [&](double) { log.push_back("update"); });
    // A flow waiting the animation's length sees it finished in the same frame.
    rt.After(&a, 0.5, [&] { log.push_back(animated >= 0.5 ? "timer after the end" : "timer too early"); });
    rt.RunFrame(0.25);
    rt.RunFrame(0.25);
    EXPECT_EQ(log,
              (std::vector<std::string>{"animate", "update", "animate", "timer after the end", "update"}));
    rt.StopAll(&a);
    rt.RunFrame(0.25);
    EXPECT_EQ(log.size(), 5u);
}
