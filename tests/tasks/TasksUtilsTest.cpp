/*
 * Drives the task helpers through success, failure and cancellation, checking the state of the
 * task each returns and, where it matters, the thread on which its awaiter goes on. A typical test
 * holds a TaskCompletionSource, hands its task to a helper and finishes the source or requests a
 * stop afterwards, so the test decides the order of events. Time and frames move through the
 * fixture's loop, and a check with no loop call before it shows that the outcome came at once.
 * Plain worker threads are joined before the loop settles, so what they left behind is picked up
 * on the main thread.
 */
#include "tasks/TasksUtils.h"

#include "tasks/DisposableSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/NonResult.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TaskTestLoop;

class TasksUtilsTest : public ::testing::Test {
protected:
    // Declared before the loop and so destroyed after it: the capture is still there while the
    // loop is torn down.
    LogCapture log;
    TaskTestLoop loop;
};

TEST_F(TasksUtilsTest, SkipCancelExceptionSwallowsOnlyCancellations) {
    struct Case {
        const char* name;
        // Ends the source after the wrapper exists, so the wrapper has to react to a completion
        // rather than find one.
        std::function<void(TaskCompletionSource<>&)> finish;
        TaskStatus expected;
    };
    // A cancellation can arrive as a cancelled source or as a stored OperationCanceledException.
    // Both have to come out as Completed, while the runtime_error has to stay Faulted.
    const Case cases[] = {
        {"success", [](TaskCompletionSource<>& s) { s.SetResult(); }, TaskStatus::Completed},
        {"cancelled source", [](TaskCompletionSource<>& s) { s.SetCanceled(); }, TaskStatus::Completed},
        {"thrown cancellation",
         [](TaskCompletionSource<>& s) { s.SetException(std::make_exception_ptr(OperationCanceledException())); },
         TaskStatus::Completed},
        {"other failure",
         [](TaskCompletionSource<>& s) { s.SetException(std::make_exception_ptr(std::runtime_error("io"))); },
         TaskStatus::Faulted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCompletionSource<> source;
        Task<> skipped = TasksUtils::SkipCancelException(source.Task());
        EXPECT_FALSE(skipped.IsCompleted());
        c.finish(source);
        // Read with no frame in between: the wrapper has to reach its final state inside the call
        // that finished the source.
        EXPECT_EQ(skipped.Status(), c.expected);
        (void)skipped.Exception();
    }
}

TEST_F(TasksUtilsTest, CancelAfterLeavesAnEarlierResultStanding) {
    TaskCompletionSource<int> source;
    TasksUtils::CancelAfter(source, 10s);
    // The result comes at 3 s and the next run goes on to 11 s, so the 10 s deadline passes on a
    // source that already has its value.
    loop.RunFor(3s);
    source.SetResult(7);
    loop.RunFor(8s);
    // A condition that never holds makes Settle use up its allowance, which gives a late
    // cancellation from the pool time to show itself before the checks.
    loop.Settle([] { return false; }, 100);
    EXPECT_TRUE(source.Task().IsCompletedSuccessfully());
    EXPECT_EQ(source.Task().Result(), 7);
}

TEST_F(TasksUtilsTest, CancelAfterCancelsASourceNobodyCompletes) {
    TaskCompletionSource<int> source;
    bool awaiterSawCancel = false;
    // A coroutine lambda reaches its captures through the closure object, so the closure is a
    // named local that outlives the running coroutine. Calling a temporary lambda here would leave
    // dangling references after the first suspension.
    auto awaiter = [&]() -> Task<> {
        try {
            (void)co_await source.Task();
        } catch (const OperationCanceledException&) {
            awaiterSawCancel = true;
        }
    };
    Task<> task = awaiter();
    TasksUtils::CancelAfter(source, 10s);
    // Checks both sides of the deadline: still pending at 9.9 s, cancelled once another 100 ms
    // make it 10 s.
    loop.RunFor(9900ms);
    loop.Settle([] { return false; }, 100);
    EXPECT_FALSE(source.Task().IsCompleted());
    loop.RunFor(100ms);
    // Within 100 ms of the deadline (the clock stands still while the pool does the cancelling).
    ASSERT_TRUE(loop.Settle([&] { return awaiterSawCancel; }));
    EXPECT_TRUE(source.Task().IsCanceled());
    // A producer that comes too late learns from the false return that the cancellation has
    // already decided the outcome.
    EXPECT_FALSE(source.TrySetResult(1));

    TaskCompletionSource<int> moved;
    TaskCompletionSource<int> target = std::move(moved);
    TasksUtils::CancelAfter(moved, 1s);  // nothing for a moved-from source
}

// Three endings share one status: a condition that holds, a requested stop and a predicate that
// throws all complete the task successfully. A caller that must tell them apart has to look at its
// own condition or token afterwards.
TEST_F(TasksUtilsTest, WaitUntilEndsNormallyWhenTheConditionHoldsOrTheTokenIsCancelled) {
    int polls = 0;
    bool ready = false;
    Task<> waiting = TasksUtils::WaitUntil([&] {
        ++polls;
        return ready;
    });
    loop.Frames(5);
    EXPECT_FALSE(waiting.IsCompleted());
    // With no interval given the condition is polled at least once a frame, so five frames mean
    // five polls or more.
    EXPECT_GE(polls, 5);
    ready = true;
    loop.Frames(2);
    EXPECT_TRUE(waiting.IsCompletedSuccessfully());

    std::stop_source stop;
    // The stop has to take effect within two frames although the poll interval is 1000 ms.
    Task<> canceled = TasksUtils::WaitUntil([] { return false; }, stop.get_token(), 1000);
    loop.Frames(3);
    stop.request_stop();
    loop.Frames(2);
    EXPECT_TRUE(canceled.IsCompletedSuccessfully()) << "a cancelled wait is not a failure";

    // The first poll happens inside the call, so the throwing predicate has already ended the wait
    // when the next line looks at it.
    Task<> broken = TasksUtils::WaitUntil([]() -> bool { throw std::runtime_error("predicate"); });
    EXPECT_TRUE(broken.IsCompletedSuccessfully());
}

TEST_F(TasksUtilsTest, WaitUntilPollsAtItsInterval) {
    int polls = 0;
    // The fourth poll is the first to return true and falls at 300 ms, which the second run passes
    // by going from 250 to 350 ms.
    Task<> waiting = TasksUtils::WaitUntil([&] { return ++polls == 4; }, {}, 100);
    loop.RunFor(250ms);
    EXPECT_EQ(polls, 3);  // at 0, 100 and 200 ms
    loop.RunFor(100ms);
    EXPECT_TRUE(waiting.IsCompleted());
}

TEST_F(TasksUtilsTest, WithFastCancellationSafeReturnsTheCancelValueAtOnce) {
    TaskCompletionSource<int> slow;
    std::stop_source stop;
    Task<int> raced = TasksUtils::WithFastCancellationSafe(slow.Task(), stop.get_token(), -1);
    EXPECT_FALSE(raced.IsCompleted());
    stop.request_stop();
    ASSERT_TRUE(raced.IsCompleted()) << "no frame needed";
    EXPECT_EQ(raced.Result(), -1);

    // The abandoned task's later failure is only logged.
    slow.SetException(std::make_exception_ptr(std::runtime_error("late failure")));
    EXPECT_TRUE(log.Contains("Exception: late failure"));
    // The helper itself has to observe the failure of the task it gave up, or that failure would
    // be reported as one nobody awaited.
    EXPECT_FALSE(log.Contains("nobody awaited"));

    std::stop_source already;
    // With the stop requested beforehand the helper has to return a finished task, since this
    // source is never completed.
    already.request_stop();
    TaskCompletionSource<int> never;
    Task<int> immediate = TasksUtils::WithFastCancellationSafe(never.Task(), already.get_token(), 5);
    ASSERT_TRUE(immediate.IsCompleted());
    EXPECT_EQ(immediate.Result(), 5);
}

TEST_F(TasksUtilsTest, WithFastCancellationSafePassesOnWhatFinishesFirst) {
    std::stop_source stop;
    TaskCompletionSource<int> value;
    Task<int> raced = TasksUtils::WithFastCancellationSafe(value.Task(), stop.get_token());
    value.SetResult(3);
    EXPECT_EQ(raced.Result(), 3);
    // The first outcome stands: a stop after the value has arrived must not replace the 3.
    stop.request_stop();
    EXPECT_EQ(raced.Result(), 3);

    TaskCompletionSource<> failing;
    // The stop source is a temporary that dies with this statement, so a stop can no longer be
    // requested. The token keeps the shared state alive, and the helper has to work with a token
    // that will never fire.
    Task<> failed = TasksUtils::WithFastCancellationSafe(failing.Task(), std::stop_source().get_token());
    failing.SetException(std::make_exception_ptr(std::runtime_error("passed on")));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_THROW(failed.Result(), std::runtime_error);
}

TEST_F(TasksUtilsTest, WithFastCancellationSafeFromAWorkerResultComesBackToTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    TaskCompletionSource<int> source;
    std::thread::id continuedOn;
    auto caller = [&]() -> Task<> {
        std::stop_source stop;
        const int value = co_await TasksUtils::WithFastCancellationSafe(source.Task(), stop.get_token());
        continuedOn = std::this_thread::get_id();
        EXPECT_EQ(value, 8);
    };
    Task<> task = caller();
    std::thread worker([&] { source.SetResult(8); });
    // The worker is gone before the loop runs. A continuation run inside SetResult would have
    // recorded the worker's id instead of the main thread's.
    worker.join();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    EXPECT_EQ(continuedOn, mainThread);
}

TEST_F(TasksUtilsTest, FromCallbackTakesTheFirstAnswer) {
    std::function<void(int)> answer;
    Task<int> task = TasksUtils::FromCallback<int>([&](std::function<void(int)> done) { answer = std::move(done); });
    ASSERT_TRUE(answer) << "the action is called at once";
    EXPECT_FALSE(task.IsCompleted());
    answer(11);
    // A callback may be called more than once; the second answer is dropped without an error and
    // the task keeps 11.
    answer(12);
    EXPECT_EQ(task.Result(), 11);

    std::function<void()> done;
    Task<> plain = TasksUtils::FromCallback([&](std::function<void()> callback) { done = std::move(callback); });
    EXPECT_FALSE(plain.IsCompleted());
    std::thread sdk([&] { done(); });
    sdk.join();
    // Settles instead of checking directly, because a completion from a foreign thread may need
    // the loop to bring it over.
    EXPECT_TRUE(loop.Settle([&] { return plain.IsCompleted(); }));
}

TEST_F(TasksUtilsTest, FromCallbackEndsAtOnceWithTheDefaultWhenCancelled) {
    std::stop_source stop;
    // Kept and called after the cancellation, so the callback must not depend on anything that
    // ended with the wait.
    std::function<void(std::string)> answer;
    Task<std::string> task = TasksUtils::FromCallback<std::string>(
        [&](std::function<void(std::string)> done) { answer = std::move(done); }, stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "");
    answer("too late");  // ignored
    EXPECT_EQ(task.Result(), "");

    std::stop_source plainStop;
    // The action drops its callback, which leaves the stop as the one thing that can end this
    // task.
    Task<> plain = TasksUtils::FromCallback([](std::function<void()>) {}, plainStop.get_token());
    plainStop.request_stop();
    EXPECT_TRUE(plain.IsCompletedSuccessfully());
}

TEST_F(TasksUtilsTest, RunInMainThreadFinishesOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> started{false};
    std::thread::id startedOn;
    std::thread::id finishedOn;
    auto fromWorker = [&]() -> Task<int> {
        // Leaves the main thread first; otherwise the function below would start there without any
        // switch.
        co_await SwitchToThreadPool();
        // The explicit std::function picks the form that calls a function on the main thread. The
        // second half of the test passes a task that exists already.
        const int value = co_await TasksUtils::RunInMainThread(std::function<Task<int>()>([&]() -> Task<int> {
            startedOn = std::this_thread::get_id();
            co_return 6;
        }));
        started = true;
        co_return value;
    };
    Task<int> task = fromWorker();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    EXPECT_EQ(startedOn, mainThread);
    EXPECT_EQ(task.Result(), 6);

    TaskCompletionSource<> failing;
    Task<> passed = TasksUtils::RunInMainThread(failing.Task());
    std::thread worker([&] { failing.SetException(std::make_exception_ptr(std::runtime_error("from worker"))); });
    worker.join();
    ASSERT_TRUE(loop.Settle([&] { return passed.IsCompleted(); }));
    EXPECT_TRUE(passed.IsFaulted());
    auto observer = [&](Task<> t) -> Task<> {
        try {
            co_await t;
        } catch (const std::runtime_error&) {
            finishedOn = std::this_thread::get_id();
        }
    };
    Task<> observed = observer(passed);
    EXPECT_EQ(finishedOn, mainThread);
}

TEST_F(TasksUtilsTest, DisposableSourceRunsItsActionOnEveryDispose) {
    int runs = 0;
    DisposableSource source([&] { ++runs; });
    source.Dispose();
    // Dispose keeps no record of earlier calls, so an action that must happen only once has to
    // guard itself.
    source.Dispose();
    EXPECT_EQ(runs, 2);
    // A null action is accepted, and Dispose then has nothing to run.
    DisposableSource nothing(nullptr);
    nothing.Dispose();

    TaskCompletionSource<NonResult> done;
    done.SetResult(NonResult::Value);
    EXPECT_EQ(done.Task().Result(), NonResult::Value);
}

}  // namespace
}  // namespace orvia
