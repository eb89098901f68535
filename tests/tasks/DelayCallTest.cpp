/*
 * Tests actions put off by game time, by a number of frames or by wall-clock time, with
 * TaskTestLoop moving the time so that no test sits through a real delay. Run and SkipFrames
 * return a RoutineHandle through which a pending call can be stopped; dropping the handle leaves
 * the call in place. RunAsync is called from another thread, waits in the TimerQueue and brings
 * its action back to the main thread.
 */
#include "tasks/DelayCall.h"

#include "engine/core/SceneManager.h"
#include "tasks/TimerQueue.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TaskTestLoop;

class DelayCallTest : public ::testing::Test {
protected:
    // Declared before the loop and so destroyed after it, which keeps the capture in place while
    // the loop shuts down.
    LogCapture log;
    TaskTestLoop loop;
};

TEST_F(DelayCallTest, RunInvokesTheActionAfterItsGameTimeOnTheMainThread) {
    int calls = 0;
    std::thread::id ranOn;
    RoutineHandle call = DelayCall::Run(1.0f, [&] {
        ++calls;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(call.IsRunning());
    loop.Frames(30);
    loop.SetPaused(true);
    loop.Frames(60);  // game time stands still
    loop.SetPaused(false);
    // With the first 30 this makes 59 frames of game time, one short of a second; the 60 paused
    // frames do not count.
    loop.Frames(29);
    EXPECT_EQ(calls, 0);
    loop.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(call.IsRunning());
    loop.Frames(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayCallTest, RunWithoutADelayWaitsForTheNextFrame) {
    int calls = 0;
    DelayCall::Run(0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    loop.Frame();
    EXPECT_EQ(calls, 1);
    // Half a second is 30 frames, so the 40 stepped next go past the moment when the missing
    // action would have been invoked.
    DelayCall::Run(0.5f, nullptr);  // a call without an action does nothing
    loop.Frames(40);
}

TEST_F(DelayCallTest, SkipFramesCountsFrames) {
    struct Case {
        int frames;
        int framesBeforeCall;  // -1: during the call itself
    };
    // Zero and negative counts run the action inside the call and return an empty handle, as
    // nothing is left to stop.
    const Case cases[] = {{-2, -1}, {0, -1}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        int calls = 0;
        RoutineHandle handle = DelayCall::SkipFrames(c.frames, [&] { ++calls; });
        if (c.framesBeforeCall < 0) {
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(handle);
            continue;
        }
        EXPECT_EQ(calls, 0);
        // For a count of 3 this steps two frames without a call, and the third makes it. For a
        // count of 1 it steps none.
        loop.Frames(c.framesBeforeCall - 1);
        EXPECT_EQ(calls, 0);
        loop.Frame();
        EXPECT_EQ(calls, 1);
        loop.Frames(3);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(DelayCallTest, StopCancelsAPendingCallAndIgnoresASpentOne) {
    int calls = 0;
    RoutineHandle pending = DelayCall::Run(0.5f, [&] { ++calls; });
    loop.Frames(10);
    // Stopped at frame 10 of 30; the 60 frames that follow go well past the original deadline.
    DelayCall::Stop(pending);
    EXPECT_FALSE(pending.IsRunning());
    loop.Frames(60);
    EXPECT_EQ(calls, 0);

    RoutineHandle spent = DelayCall::SkipFrames(1, [&] { ++calls; });
    loop.Frame();
    EXPECT_EQ(calls, 1);
    // A handle whose call has already run and an empty handle are both accepted without effect.
    DelayCall::Stop(spent);
    DelayCall::Stop(RoutineHandle());
    loop.Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayCallTest, PendingCallsSurviveASceneLoad) {
    SceneManager::Register("Next", [](Node&) {});
    int calls = 0;
    DelayCall::Run(0.2f, [&] { ++calls; });
    SceneManager::LoadScene("Next");
    // 0.2 s is 12 frames, so 15 are enough even with a scene change in between.
    loop.Frames(15);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayCallTest, AThrowingActionIsLogged) {
    DelayCall::SkipFrames(1, [] { throw std::runtime_error("delayed boom"); });
    loop.Frame();
    EXPECT_TRUE(log.Contains("Exception: delayed boom"));
}

TEST_F(DelayCallTest, RunAsyncWaitsOnTheClockOffTheMainThreadThenRunsOnIt) {
    std::thread::id ranOn;
    // Neither variable is atomic, because the action that writes them is expected on the thread
    // that reads them.
    bool ran = false;
    std::thread caller([&] {
        DelayCall::RunAsync(2s, [&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    });
    caller.join();
    // The wait starts once a worker has picked the call up.
    ASSERT_TRUE(loop.Settle([] { return TimerQueue::PendingCount() == 1; }));
    loop.SetPaused(true);  // wall-clock time, not game time
    loop.RunFor(1900ms);
    // The condition never holds, so this only gives the workers and the queue an opportunity to
    // run the action too early.
    loop.Settle([] { return false; }, 100);
    EXPECT_FALSE(ran);
    // Takes the wall clock to 2050 ms, past the two-second deadline.
    loop.RunFor(150ms);
    ASSERT_TRUE(loop.Settle([&] { return ran; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace orvia
