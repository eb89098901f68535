/*
 * Tests the order in which the static LoadingPool runs queued operations, and what waiters see
 * when an entry is aborted, fails or outlives the application. Operations hands out fake work: the
 * pool calls it, the start is noted in started, and the test ends it with Finish. The first entry
 * starts on a frame, not inside Schedule; after that, finishing one entry starts the next at once.
 * Since the pool is shared by the process, a test has to leave it empty for the next one.
 */
#include "content/LoadingPool.h"

#include "content/LoadResult.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TaskCompletionSource.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TaskTestLoop;

// Operations whose start the test sees and whose end it decides.
class Operations {
public:
    // An operation that records its start and finishes when Finish(name) is called.
    std::function<Task<LoadResult>()> Make(const std::string& name) {
        // The copies in _pending and in the lambda share one result, which is how Finish can end
        // the task that the pool is waiting for.
        TaskCompletionSource<LoadResult> done;
        _pending.emplace_back(name, done);
        return [this, name, done] {
            // Noted when the pool calls the operation, not when it is made, so started shows the
            // real running order.
            started.push_back(name);
            return done.Task();
        };
    }

    void Finish(const std::string& name, LoadResult result = LoadResult::Success) {
        for (auto& [pendingName, source] : _pending) {
            if (pendingName == name) {
                // Completing a source can start the pool's next operation before this call
                // returns. That operation appends to started and leaves _pending alone, so the
                // loop stays valid; an operation that called Make would break it.
                source.TrySetResult(result);
            }
        }
    }

    std::vector<std::string> started;

private:
    std::vector<std::pair<std::string, TaskCompletionSource<LoadResult>>> _pending;
};

class LoadingPoolTest : public ::testing::Test {
protected:
    // Entries left over from an earlier test would run between this test's own and spoil the
    // expected order.
    void SetUp() override { ASSERT_TRUE(LoadingPool::IsEmpty()); }

    std::shared_ptr<IScheduled<LoadResult>> Schedule(const std::string& name, ExecutePriority priority) {
        return LoadingPool::Schedule(ops.Make(name), priority);
    }

    LogCapture log;
    // Held in an optional so that a test can close the application with reset and open a new one
    // with emplace.
    std::optional<TaskTestLoop> loop{std::in_place};
    Operations ops;
};

using Names = std::vector<std::string>;

TEST_F(LoadingPoolTest, RunsOneAtATimeAndAHighPriorityEntryGoesNext) {
    auto a = Schedule("A", ExecutePriority::Low);
    auto b = Schedule("B", ExecutePriority::Low);
    EXPECT_EQ(ops.started, Names{}) << "nothing starts inside Schedule";
    loop->Frame();
    EXPECT_EQ(ops.started, Names{"A"});

    auto c = Schedule("C", ExecutePriority::Hight);
    loop->Frames(3);
    EXPECT_EQ(ops.started, Names{"A"}) << "the running entry is not disturbed";

    Task<LoadResult> resultA = a->WaitForResult();
    ops.Finish("A", LoadResult::ServerUnavailable);
    EXPECT_EQ(resultA.Result(), LoadResult::ServerUnavailable);
    // No frame has run since Finish, so C was started from within it. C was scheduled after B but
    // goes ahead of it by priority.
    EXPECT_EQ(ops.started, (Names{"A", "C"}));
    ops.Finish("C");
    EXPECT_EQ(ops.started, (Names{"A", "C", "B"}));
    ops.Finish("B");
    EXPECT_TRUE(LoadingPool::IsEmpty());
}

TEST_F(LoadingPoolTest, AmongHighPriorityEntriesTheLastScheduledRunsFirst) {
    auto x = Schedule("X", ExecutePriority::Hight);
    auto y = Schedule("Y", ExecutePriority::Hight);
    auto low = Schedule("L", ExecutePriority::Low);
    loop->Frame();
    ops.Finish("Y");
    ops.Finish("X");
    // Y was scheduled after X and still starts first: a high entry goes to the head of the queue,
    // ahead of earlier high ones, while L waits for both.
    EXPECT_EQ(ops.started, (Names{"Y", "X", "L"}));
    ops.Finish("L");
    EXPECT_TRUE(LoadingPool::IsEmpty());
}

TEST_F(LoadingPoolTest, AbortingAQueuedEntryGivesCanceledAtOnceAndNeverRunsIt) {
    auto running = Schedule("running", ExecutePriority::Low);
    auto queued = Schedule("queued", ExecutePriority::Low);
    loop->Frame();
    Task<LoadResult> waited = queued->WaitForResult();

    queued->Abort();
    ASSERT_TRUE(waited.IsCompleted());
    EXPECT_EQ(waited.Result(), LoadResult::Canceled);
    // Two entries less the aborted one leave 1, so the running entry is still listed in Tasks.
    EXPECT_EQ(LoadingPool::Tasks().size(), 1u) << "the aborted entry left the queue";

    queued->Abort();  // twice: nothing more happens
    ops.Finish("running");
    loop->Frames(2);
    EXPECT_EQ(ops.started, Names{"running"});
    EXPECT_TRUE(LoadingPool::IsEmpty());
}

TEST_F(LoadingPoolTest, AbortingTheRunningOrAFinishedEntryChangesNothing) {
    auto entry = Schedule("E", ExecutePriority::Hight);
    loop->Frame();
    Task<LoadResult> waited = entry->WaitForResult();
    entry->Abort();
    EXPECT_FALSE(waited.IsCompleted()) << "a running operation cannot be aborted";
    ops.Finish("E", LoadResult::ConnectionLost);
    EXPECT_EQ(waited.Result(), LoadResult::ConnectionLost);
    entry->Abort();
    // A wait that begins after the end still gets the operation's own result, and the late Abort
    // has not turned it into Canceled.
    EXPECT_EQ(entry->WaitForResult().Result(), LoadResult::ConnectionLost);
}

TEST_F(LoadingPoolTest, ResettingTheApplicationAbortsTheQueuedEntriesButNotTheRunningOne) {
    auto running = Schedule("running", ExecutePriority::Low);
    loop->Frame();
    std::vector<Task<LoadResult>> queued;
    for (const char* name : {"one", "two", "three"}) {
        // The handle is dropped at once; the task from WaitForResult is enough to learn how the
        // entry ended.
        queued.push_back(Schedule(name, ExecutePriority::Low)->WaitForResult());
    }
    Task<LoadResult> runningResult = running->WaitForResult();

    MainThreadHelper::ResetApp();
    for (const auto& waited : queued) {
        ASSERT_TRUE(waited.IsCompleted());
        EXPECT_EQ(waited.Result(), LoadResult::Canceled);
    }
    EXPECT_FALSE(runningResult.IsCompleted());
    ops.Finish("running");
    EXPECT_EQ(runningResult.Result(), LoadResult::Success);

    // The pool goes on with the fresh token.
    auto later = Schedule("later", ExecutePriority::Low);
    loop->Frame();
    EXPECT_EQ(ops.started, (Names{"running", "later"}));
    // The entry is already running, so this reset does not abort it. Finish must still follow,
    // because the pool would otherwise stay occupied in the next test.
    MainThreadHelper::ResetApp();
    ops.Finish("later");
}

TEST_F(LoadingPoolTest, ClosingTheApplicationAbortsEveryQueuedEntryAndTheNextSessionRunsAgain) {
    std::vector<Task<LoadResult>> queued;
    for (const char* name : {"one", "two", "three"}) {
        queued.push_back(Schedule(name, ExecutePriority::Low)->WaitForResult());
    }
    // No frame has run yet, so the three entries are all still queued and none of their operations
    // has started.
    loop.reset();  // the main-thread helper goes: the application closes
    for (const auto& waited : queued) {
        ASSERT_TRUE(waited.IsCompleted());
        EXPECT_EQ(waited.Result(), LoadResult::Canceled);
    }
    EXPECT_TRUE(ops.started.empty());
    EXPECT_TRUE(LoadingPool::IsEmpty());

    // A new loop brings a new main-thread helper; the pool must take up work under it although it
    // is the same static object.
    loop.emplace();
    auto next = Schedule("next", ExecutePriority::Low);
    loop->Frame();
    EXPECT_EQ(ops.started, Names{"next"});
    ops.Finish("next");
    EXPECT_EQ(next->WaitForResult().Result(), LoadResult::Success);
}

TEST_F(LoadingPoolTest, AFailingOperationReachesItsWaiterAndThePoolGoesOn) {
    auto failing = LoadingPool::Schedule(
        []() -> Task<LoadResult> {
            // Waiting a frame first makes this failure arrive through the task, after the
            // operation has been running.
            co_await NextFrame();
            throw std::runtime_error("disk");
        },
        ExecutePriority::Low);
    // Without co_await or co_return this lambda is no coroutine: the exception leaves the call
    // itself and there is no task to hold it. The pool has to catch this form as well, or the
    // queue would stop here.
    auto throwing = LoadingPool::Schedule([]() -> Task<LoadResult> { throw std::runtime_error("at once"); },
                                          ExecutePriority::Low);
    auto after = Schedule("after", ExecutePriority::Low);
    // The first frame starts the failing operation, and the second lets it throw. The next two
    // entries then follow without a frame of their own.
    loop->Frames(2);
    EXPECT_THROW(failing->WaitForResult().Result(), std::runtime_error);
    EXPECT_THROW(throwing->WaitForResult().Result(), std::runtime_error);
    EXPECT_EQ(ops.started, Names{"after"});
    ops.Finish("after");
}

TEST_F(LoadingPoolTest, OperationsWithoutResultCompleteOrAbort) {
    TaskCompletionSource<> done;
    int calls = 0;
    auto first = LoadingPool::Schedule([done, &calls] { ++calls; return done.Task(); }, ExecutePriority::Low);
    auto second = LoadingPool::Schedule([&calls]() -> Task<> { ++calls; return Task<>::CompletedTask(); },
                                        ExecutePriority::Low);
    loop->Frame();
    Task<> firstDone = first->WaitForComplete();
    Task<> secondDone = second->WaitForComplete();
    second->Abort();
    // A task without a value cannot say Canceled, so the aborted wait simply completes. The waiter
    // cannot tell this from a finished operation; here calls, still 1, shows that the second one
    // did not run.
    EXPECT_TRUE(secondDone.IsCompletedSuccessfully());
    EXPECT_FALSE(firstDone.IsCompleted());
    done.SetResult();
    EXPECT_TRUE(firstDone.IsCompletedSuccessfully());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orvia
