/*
 * Tests the things a task can await: the next frame, the end of a frame, a delay on game or wall
 * time and a polled condition, along with their cancellation. A coroutine here runs inside its
 * call up to the first wait that really suspends, so a test calls it, keeps the Task, then steps
 * TaskTestLoop and checks the state between frames. The journal records the order in which resumed
 * code and update subscribers ran. Where a worker thread takes part, Settle is used to wait for
 * it, since stepping a fixed number of frames says nothing about its progress.
 */
#include "tasks/Awaitables.h"

#include "engine/core/Time.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "tasks/TimerQueue.h"

#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TaskTestLoop;

class AwaitablesTest : public ::testing::Test {
protected:
    TaskTestLoop loop;
    std::vector<std::string> journal;
};

TEST_F(AwaitablesTest, NextFrameResumesInTheFollowingFrameAfterTheQueueAndBeforeUpdate) {
    ScopedSubscription<> update(MainThreadHelper::ApplicationUpdate(), [&] { journal.push_back("update"); });
    // The closure is a named local because the coroutine reads its captures through it after every
    // resume; a temporary lambda would be gone by then.
    auto waiter = [&]() -> Task<> {
        co_await NextFrame();
        journal.push_back("next frame");
        co_await NextFrame();
        journal.push_back("frame after");
    };
    Task<> task = waiter();
    // Queued after the wait began and still expected first, so the order comes from the stages of
    // the frame and not from the order of the calls.
    MainThreadHelper::Run([&] { journal.push_back("queued"); });
    loop.Frame();
    loop.Frame();
    // The first frame yields the first three entries and the second frame the other two. The
    // second NextFrame must not be served in the frame that resumed the first.
    EXPECT_EQ(journal, (std::vector<std::string>{"queued", "next frame", "update", "frame after", "update"}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(AwaitablesTest, NextFrameAwaitedDuringTheDrainWaitsForAnotherFrame) {
    std::uint64_t resumedIn = 0;
    auto waiter = [&]() -> Task<> {
        co_await NextFrame();
        resumedIn = loop.FrameCount();
    };
    Task<> task;
    // The task variable lives outside the action, so the coroutine is kept when the action
    // returns.
    MainThreadHelper::Run([&] { task = waiter(); });
    loop.Frame();  // the drain of frame 0 starts the wait
    EXPECT_FALSE(task.IsCompleted());
    loop.Frame();
    EXPECT_TRUE(task.IsCompleted());
    // The wait began in the drain of frame 0, so the count read on resuming is 1. Resuming within
    // the same drain would have read 0.
    EXPECT_EQ(resumedIn, 1u);
}

// Covers both places to wait from: awaited during a frame, EndOfFrame resumes in that same frame
// after its update; awaited at the end of a frame, it resumes at the end of the next.
TEST_F(AwaitablesTest, EndOfFrameResumesAfterTheFramesUpdates) {
    ScopedSubscription<> update(MainThreadHelper::ApplicationUpdate(), [&] { journal.push_back("update"); });
    auto waiter = [&]() -> Task<> {
        co_await NextFrame();
        journal.push_back("next frame");
        co_await EndOfFrame();
        journal.push_back("end of frame");
        co_await EndOfFrame();
        journal.push_back("end of the next frame");
    };
    Task<> task = waiter();
    loop.Frames(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"next frame", "update", "end of frame", "update", "end of the next frame"}));
}

TEST_F(AwaitablesTest, AGameTimeDelayEndsInTheFirstFrameAtItsDeadlineAndStopsWhilePaused) {
    auto waiter = []() -> Task<> { co_await Delay(1s); };
    Task<> task = waiter();
    // One second is 60 frames here. These 59 and the one after the pause make up the full delay,
    // while the 120 paused frames between them count for nothing.
    loop.Frames(59);
    EXPECT_FALSE(task.IsCompleted());
    loop.SetPaused(true);
    loop.Frames(120);
    EXPECT_FALSE(task.IsCompleted()) << "game time stands still while paused";
    loop.SetPaused(false);
    loop.Frame();
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(AwaitablesTest, AWallDelayEndsInTheFrameItsDeadlinePassesEvenWhilePaused) {
    auto waiter = []() -> Task<> { co_await Delay(500ms, {}, TimeKind::Wall); };
    Task<> task = waiter();
    loop.SetPaused(true);
    loop.Frames(29);  // 483 ms
    EXPECT_FALSE(task.IsCompleted());
    loop.Frame();  // 500 ms
    EXPECT_TRUE(task.IsCompleted());
}

// Neither a zero nor a negative delay suspends, on either clock: the coroutine reaches its end
// within the call, with no frame stepped.
TEST_F(AwaitablesTest, AZeroDelayDoesNotWait) {
    bool done = false;
    auto waiter = [&]() -> Task<> {
        co_await Delay(0s);
        co_await Delay(-1s, {}, TimeKind::Wall);
        done = true;
    };
    Task<> task = waiter();
    EXPECT_TRUE(done);
}

// Every wait throws OperationCanceledException from its await, whether the token was cancelled
// before the wait began or while it waited, and a cancelled wait resumes through the queue; the
// same for a std::stop_token and for a resettable source's token, cancelled or reset.
TEST_F(AwaitablesTest, ACancelledWaitThrowsFromItsAwait) {
    struct Case {
        const char* name;
        std::function<Task<>(CancellationToken)> wait;
    };
    // The delays are far longer than the single frame stepped below and the polled condition never
    // holds, so only the cancellation can end these waits. The last case dereferences StdToken and
    // therefore needs a token made from a std::stop_token.
    const Case cases[] = {
        {"next frame", [](CancellationToken token) -> Task<> { co_await NextFrame(token); }},
        {"end of frame", [](CancellationToken token) -> Task<> { co_await EndOfFrame(token); }},
        {"game delay", [](CancellationToken token) -> Task<> { co_await Delay(10s, token); }},
        {"wall delay", [](CancellationToken token) -> Task<> { co_await Delay(10s, token, TimeKind::Wall); }},
        {"wait until",
         [](CancellationToken token) -> Task<> { co_await WaitUntil([] { return false; }, *token.StdToken()); }},
    };
    enum class Kind { StopSource, ResettableCancelled, ResettableReset };
    for (const Case& c : cases) {
        for (const Kind kind : {Kind::StopSource, Kind::ResettableCancelled, Kind::ResettableReset}) {
            if (kind != Kind::StopSource && std::string(c.name) == "wait until") {
                continue;  // WaitUntil takes a std::stop_token only
            }
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::StopSource            ? ", std::stop_source"
                                                : kind == Kind::ResettableCancelled ? ", resettable, cancelled"
                                                                                    : ", resettable, reset"));
            // Both sources are created each time, but only the one that fits the kind is cancelled
            // and used.
            std::stop_source early;
            ResettableCancellationSource earlyResettable;
            if (kind == Kind::StopSource) {
                early.request_stop();
            } else {
                earlyResettable.Cancel();
            }
            Task<> before = c.wait(kind == Kind::StopSource ? CancellationToken(early.get_token())
                                                            : earlyResettable.Token());
            EXPECT_TRUE(before.IsCanceled()) << "a token cancelled beforehand ends the wait at once";

            std::stop_source later;
            ResettableCancellationSource resettable;
            // The source stays in scope until the end of the iteration, so it can be cancelled
            // while the wait is pending.
            Task<> during = c.wait(kind == Kind::StopSource ? CancellationToken(later.get_token()) : resettable.Token());
            EXPECT_FALSE(during.IsCompleted());
            if (kind == Kind::StopSource) {
                later.request_stop();
            } else if (kind == Kind::ResettableCancelled) {
                resettable.Cancel();
            } else {
                resettable.Reset();
            }
            // The cancel has only queued the resumption. Code that cancels is thus never
            // re-entered by the coroutine it stops, and one more frame is needed to see the
            // result.
            EXPECT_FALSE(during.IsCompleted()) << "not inside the code that cancelled";
            loop.Frame();
            EXPECT_TRUE(during.IsCanceled());
            EXPECT_THROW(during.Result(), OperationCanceledException);
        }
    }
}

TEST_F(AwaitablesTest, ACancellationFromAnotherThreadEndsAMainThreadWait) {
    std::stop_source source;
    auto waiter = [&]() -> Task<> { co_await Delay(1h, source.get_token()); };
    Task<> task = waiter();
    // The thread is joined before the frame is stepped, so the stop request has certainly been
    // made, and the hour-long delay cannot be what ends the task.
    std::thread canceler([&] { source.request_stop(); });
    canceler.join();
    loop.Frame();
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(AwaitablesTest, AWorkerWaitsOnTheClockAndContinuesOffTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the coroutine writes them on a worker while the test reads them on the main
    // thread.
    std::atomic<bool> waiting{false};
    std::atomic<bool> offMain{false};
    auto worker = [&]() -> Task<> {
        co_await SwitchToThreadPool();
        waiting = true;
        co_await Delay(2s, {}, TimeKind::Wall);
        offMain = std::this_thread::get_id() != mainThread;
    };
    Task<> task = worker();
    // The flag is set just before the delay is awaited, so it alone does not prove that the timer
    // exists. Advancing the clock before the timer is queued would move its deadline, hence the
    // check of the pending count as well.
    ASSERT_TRUE(loop.Settle([&] { return waiting.load() && TimerQueue::PendingCount() == 1; }));
    loop.RunFor(1900ms);
    EXPECT_FALSE(task.IsCompleted());
    // Brings the total to 2050 ms, just past the two-second deadline, where 1900 ms was still
    // short of it.
    loop.RunFor(150ms);
    // The continuation runs on a worker, so the test has to wait for it even though the deadline
    // has passed.
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(offMain);
}

// The frame event comes from the main thread, but a coroutine that awaited it on a worker goes on
// away from the main thread.
TEST_F(AwaitablesTest, AWorkerMayWaitForTheNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{false};
    auto worker = [&]() -> Task<> {
        co_await SwitchToThreadPool();
        co_await NextFrame();
        offMain = std::this_thread::get_id() != mainThread;
    };
    Task<> task = worker();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(offMain);
}

TEST_F(AwaitablesTest, WaitUntilPollsOncePerFrame) {
    int polls = 0;
    bool ready = false;
    Task<> task = WaitUntil([&] {
        ++polls;
        return ready;
    });
    // The condition is tried once inside the call, before any frame. Three frames then bring the
    // count to 4, and the next one sees the condition hold.
    EXPECT_EQ(polls, 1);
    loop.Frames(3);
    EXPECT_EQ(polls, 4);
    ready = true;
    loop.Frame();
    EXPECT_TRUE(task.IsCompletedSuccessfully());

    // The first wait has finished and polls no more, so the counter can be used again. A condition
    // that holds from the start completes the task in the call after a single poll.
    polls = 0;
    Task<> immediate = WaitUntil([&] {
        ++polls;
        return true;
    });
    EXPECT_TRUE(immediate.IsCompleted());
    EXPECT_EQ(polls, 1);
}

}  // namespace
}  // namespace orvia
