/*
 * Pins down how Task coroutines start, suspend, finish and report failure. Most tests use a
 * TaskCompletionSource as a gate: a coroutine waits on it, the test completes it at a chosen
 * moment, and the outcome is read from the task. Work completed on the main thread resumes at
 * once, so those tests need no frames, while tests that involve other threads pump the loop with
 * Settle. The log is part of the contract too, since a failure that nobody observed must appear
 * there.
 */
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"
#include "tasks/TasksUtils.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

using test::TaskTestLoop;

// The source is taken by value, and its copies share one state, so the test's SetResult reaches
// this await. The journal is a bare pointer and must outlive the coroutine.
Task<int> AwaitSource(TaskCompletionSource<int> source, std::vector<std::string>* journal) {
    journal->push_back("before await");
    const int value = co_await source.Task();
    journal->push_back("after await " + std::to_string(value));
    co_return value * 2;
}

// The gate lets the test choose when the failure happens, and passing an exception_ptr lets one
// helper produce both faults and cancellations.
Task<> Throw(TaskCompletionSource<> gate, std::exception_ptr error) {
    co_await gate.Task();
    std::rethrow_exception(error);
}

// Turns the outcome of another task into text. Awaiting the inner task also counts as observing
// its failure.
Task<std::string> CatchMessage(Task<> inner) {
    try {
        co_await inner;
    } catch (const std::exception& e) {
        co_return std::string(e.what());
    }
    co_return std::string("no exception");
}

class TaskTest : public ::testing::Test {
protected:
    LogCapture log;
    TaskTestLoop loop;
};

TEST_F(TaskTest, StartsAtOnceAndRunsUntilItsFirstSuspension) {
    TaskCompletionSource<int> source;
    std::vector<std::string> journal;
    Task<int> task = AwaitSource(source, &journal);

    EXPECT_EQ(journal, std::vector<std::string>{"before await"});
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(task.Status(), TaskStatus::Running);

    // Completed on the main thread, a main-thread awaiter resumes inside SetResult.
    source.SetResult(21);
    EXPECT_EQ(journal.back(), "after await 21");
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    // 21 came in through the source and the coroutine doubled it.
    EXPECT_EQ(task.Result(), 42);
}

TEST_F(TaskTest, ReadingTheResultOfARunningTaskIsAnErrorNotAWait) {
    TaskCompletionSource<int> source;
    Task<int> task = source.Task();
    // Throws instead of blocking, since waiting here on the main thread would hold up the thread
    // that has to complete the source. The task is unharmed and gives its result once it is set.
    EXPECT_THROW((void)task.Result(), std::logic_error);
    source.SetResult(1);
    EXPECT_EQ(task.Result(), 1);
}

TEST_F(TaskTest, StoresItsExceptionAndRethrowsItAtTheAwait) {
    TaskCompletionSource<> gate;
    Task<> failing = Throw(gate, std::make_exception_ptr(std::runtime_error("disk full")));
    Task<std::string> catcher = CatchMessage(failing);
    // Runs the whole chain in one call: the gate resumes the thrower, its exception is stored, and
    // the catcher waiting on it resumes and finishes.
    gate.SetResult();

    EXPECT_TRUE(failing.IsFaulted());
    // The stored exception is not used up by the await; it can be thrown again.
    EXPECT_THROW(failing.Result(), std::runtime_error);
    ASSERT_TRUE(catcher.IsCompletedSuccessfully());
    EXPECT_EQ(catcher.Result(), "disk full");
}

TEST_F(TaskTest, AnEscapingCancellationMakesTheTaskCanceledNotFaulted) {
    TaskCompletionSource<> gate;
    // The type of the escaping exception decides the final state: this one gives canceled, while
    // the runtime_error in the test above gives faulted.
    Task<> task = Throw(gate, std::make_exception_ptr(OperationCanceledException()));
    gate.SetResult();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_THROW(task.Result(), OperationCanceledException);
    EXPECT_FALSE(log.Contains("nobody awaited"));
}

TEST_F(TaskTest, ADroppedTaskKeepsRunningToItsEnd) {
    TaskCompletionSource<int> source;
    std::vector<std::string> journal;
    (void)AwaitSource(source, &journal);  // the only handle goes at once
    // The coroutine is still suspended on the source although no handle to it is left, so a task's
    // lifetime must not depend on its handles alone.
    source.SetResult(5);
    EXPECT_EQ(journal.back(), "after await 5");
}

TEST_F(TaskTest, EveryAwaiterSeesTheSameResult) {
    TaskCompletionSource<int> source;
    std::vector<std::string> first;
    std::vector<std::string> second;
    Task<int> a = AwaitSource(source, &first);
    Task<int> b = AwaitSource(source, &second);
    source.SetResult(3);
    EXPECT_EQ(a.Result(), 6);
    EXPECT_EQ(b.Result(), 6);
}

TEST_F(TaskTest, AMoveOnlyResultGoesToItsAwaiter) {
    TaskCompletionSource<std::unique_ptr<int>> source;
    auto consumer = [](Task<std::unique_ptr<int>> task) -> Task<int> {
        // A unique_ptr cannot be copied, so the await has to move the value out to the awaiter.
        std::unique_ptr<int> value = co_await task;
        co_return *value;
    };
    Task<int> result = consumer(source.Task());
    source.SetResult(std::make_unique<int>(7));
    EXPECT_EQ(result.Result(), 7);
}

TEST_F(TaskTest, CompletionSourceFinishesOnce) {
    TaskCompletionSource<int> source;
    // The first completion wins. Later Try calls return false, the plain setters throw
    // logic_error, and the stored value stays 1.
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_THROW(source.SetResult(3), std::logic_error);
    EXPECT_THROW(source.SetCanceled(), std::logic_error);
    EXPECT_EQ(source.Task().Result(), 1);

    TaskCompletionSource<> canceled;
    canceled.SetCanceled();
    EXPECT_TRUE(canceled.Task().IsCanceled());
    EXPECT_THROW(canceled.Task().Result(), OperationCanceledException);

    TaskCompletionSource<> failed;
    failed.SetException(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(failed.Task().IsFaulted());
    EXPECT_NE(failed.Task().Exception(), nullptr);
}

// A failure must reach the log exactly once, whoever lets go of it last, and only when nobody
// awaited it, read it or handed it to AvoidUnobserved; cancellations are never failures.
TEST_F(TaskTest, AFailureNobodyObservedIsLoggedWhenTheLastHandleGoes) {
    struct Case {
        const char* name;
        std::function<void(TaskCompletionSource<>&)> scenario;
        bool reportedAsUnobserved;
    };
    const auto error = [] { return std::make_exception_ptr(std::runtime_error("lost failure")); };
    const Case cases[] = {
        {"dropped after failing",
         [&](TaskCompletionSource<>& gate) {
             // This handle lives until the lambda returns, after the failure is stored, so letting
             // go of it triggers the report.
             Task<> task = Throw(gate, error());
             gate.SetResult();
         },
         true},
        {"dropped before failing",
         [&](TaskCompletionSource<>& gate) {
             (void)Throw(gate, error());
             // The handle is already gone, so the failure arrives with nobody left to read it and
             // must be reported at that point.
             gate.SetResult();
         },
         true},
        {"copies dropped one after the other",
         [&](TaskCompletionSource<>& gate) {
             Task<> task = Throw(gate, error());
             Task<> copy = task;
             gate.SetResult();
             // Releases one of two handles. The report has to wait for the copy, which goes at the
             // end of the lambda, and must not appear twice.
             task = Task<>();
         },
         true},
        {"awaited",
         [&](TaskCompletionSource<>& gate) {
             Task<std::string> catcher = CatchMessage(Throw(gate, error()));
             gate.SetResult();
         },
         false},
        {"exception read",
         [&](TaskCompletionSource<>& gate) {
             Task<> task = Throw(gate, error());
             gate.SetResult();
             // Reading the exception is enough to count as observed; it need not be rethrown.
             EXPECT_NE(task.Exception(), nullptr);
         },
         false},
        {"cancelled",
         [&](TaskCompletionSource<>& gate) {
             (void)Throw(gate, std::make_exception_ptr(OperationCanceledException()));
             gate.SetResult();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        TaskCompletionSource<> gate;
        // The handles are locals or temporaries of the scenario, so they are gone when it returns
        // and the log can be counted.
        c.scenario(gate);
        int reports = 0;
        for (const auto& message : log.Messages()) {
            // The comparison adds 1 for a matching message and 0 for any other.
            reports += message.find("nobody awaited it: lost failure") != std::string::npos;
        }
        EXPECT_EQ(reports, c.reportedAsUnobserved ? 1 : 0);
    }
}

TEST_F(TaskTest, AvoidUnobservedLogsAFailureOnceThroughTheExceptionLog) {
    TaskCompletionSource<> gate;
    TasksUtils::AvoidUnobserved(Throw(gate, std::make_exception_ptr(std::runtime_error("fire and forget"))));
    // Nothing has failed yet, as the coroutine is still waiting at its gate.
    EXPECT_FALSE(log.Contains("fire and forget"));
    gate.SetResult();
    const auto messages = log.Messages();
    // Compares whole messages, so a second report or a changed prefix would fail here.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Exception: fire and forget"), 1);
    EXPECT_FALSE(log.Contains("nobody awaited"));

    log.Clear();
    TaskCompletionSource<> cancelGate;
    TasksUtils::AvoidUnobserved(Throw(cancelGate, std::make_exception_ptr(OperationCanceledException())));
    cancelGate.SetResult();
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(TaskTest, AMainThreadAwaiterResumesOnTheMainThreadBeforeThatFramesUpdate) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> journal;
    ScopedSubscription<> update(MainThreadHelper::ApplicationUpdate(), [&] { journal.push_back("update"); });

    TaskCompletionSource<int> source;
    std::thread::id resumedOn;
    auto awaiter = [&]() -> Task<> {
        const int value = co_await source.Task();
        resumedOn = std::this_thread::get_id();
        journal.push_back("resumed " + std::to_string(value));
    };
    Task<> task = awaiter();
    // Puts the first "update" in the journal while the task is still waiting.
    loop.Frame();

    // The lambda holds its own copy of the source, which completes the same shared state.
    std::thread worker([source] { source.SetResult(9); });
    worker.join();
    // Completed on another thread: nothing runs until the main thread drains its queue.
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));

    EXPECT_EQ(resumedOn, mainThread);
    auto resumed = std::find(journal.begin(), journal.end(), "resumed 9");
    ASSERT_NE(resumed, journal.end());
    ASSERT_NE(resumed + 1, journal.end());
    // The queue is drained ahead of the frame's update, so the journal reads "update", "resumed
    // 9", "update".
    EXPECT_EQ(*(resumed + 1), "update");
    EXPECT_EQ(journal.size(), 3u);  // one frame before, the frame it resumed in
}

TEST_F(TaskTest, WorkThatLeftTheMainThreadIsNotPulledBackByAMainThreadCompletion) {
    const auto mainThread = std::this_thread::get_id();
    TaskCompletionSource<int> source;
    // Atomic because the pool thread writes it while the main thread polls it in Settle.
    std::atomic<bool> waiting{false};
    std::atomic<bool> offMain{false};
    auto worker = [&]() -> Task<int> {
        co_await SwitchToThreadPool();
        // Set before the await, so the result may arrive before or after the coroutine suspends.
        // Either way the rest has to run off the main thread.
        waiting = true;
        const int value = co_await source.Task();
        offMain = std::this_thread::get_id() != mainThread;
        co_return value;
    };
    Task<int> task = worker();
    ASSERT_TRUE(loop.Settle([&] { return waiting.load(); }));
    source.SetResult(4);  // on the main thread
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(task.Result(), 4);
}

TEST_F(TaskTest, SwitchesToTheThreadPoolAndBack) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id onPool;
    std::thread::id back;
    auto hop = [&]() -> Task<> {
        co_await SwitchToThreadPool();
        onPool = std::this_thread::get_id();
        co_await SwitchToMainThread();
        back = std::this_thread::get_id();
    };
    Task<> task = hop();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    // A default thread id would pass this check as well; the completed task is what shows that the
    // assignment ran.
    EXPECT_NE(onPool, mainThread);
    EXPECT_EQ(back, mainThread);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(TaskTest, SwitchToMainThreadOnTheMainThreadDoesNotWait) {
    bool done = false;
    auto already = [&]() -> Task<> {
        co_await SwitchToMainThread();
        done = true;
    };
    Task<> task = already();
    // No frame has been pumped, so the switch must have gone straight on inside the call.
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, AWaitDroppedAtShutdownEndsItsAwaitersAsAbandoned) {
    // Waits without a token, so the helper's destruction is the only thing in this test that can
    // end it.
    auto waiter = []() -> Task<> { co_await NextFrame(); };
    Task<> inner = waiter();
    std::string seen;
    auto outer = [&](Task<> task) -> Task<> {
        try {
            co_await task;
        } catch (const OperationCanceledException& e) {
            seen = e.what();
        }
    };
    Task<> observer = outer(inner);
    // The helper goes before the next frame: the frame wait can never end.
    Node::DestroyImmediate(MainThreadHelper::Instance()->GetNode());
    // Both tasks finish inside the destroy call. The inner one ends as canceled and the outer one
    // receives the exception at its await, so awaiters are not left hanging at shutdown.
    EXPECT_TRUE(inner.IsCanceled());
    EXPECT_EQ(seen, "The task was abandoned before it finished.");
}

}  // namespace
}  // namespace orvia
