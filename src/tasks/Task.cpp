/*
 * Keeps the outcome that a coroutine, a completion source and the task handles share. The first
 * finish to take the mutex while the status is Running wins; it stores the error and status, takes
 * the waiters out and runs them after unlocking. Callers that arrive later get false from
 * AddWaiter, or have their callback run at once. A failure nobody observed is logged once, by the
 * finish or by the release of the last handle, with _observed deciding between them.
 */
#include "tasks/Task.h"

#include "engine/core/Log.h"

namespace orvia::detail {

namespace {

// An exception_ptr reveals its type only by being rethrown, so the catch order does the sorting:
// null gives Completed, an OperationCanceledException gives Canceled, a std::logic_error gives
// Faulted.
TaskStatus StatusFor(const std::exception_ptr& error) {
    if (!error) {
        return TaskStatus::Completed;
    }
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return TaskStatus::Canceled;
    } catch (...) {
        return TaskStatus::Faulted;
    }
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void ReportUnobserved(const std::exception_ptr& error) {
    Log::Error("[Tasks] A task failed and nobody awaited it: {}", Describe(error));
}

}  // namespace

// The caller holds _mutex. The first waiter takes the inline slot; with three waiters the second
// and third go to _more, which keeps them in arrival order.
void TaskStateBase::Push(TaskContinuation continuation) {
    if (!_hasFirst) {
        _first = std::move(continuation);
        _hasFirst = true;
    } else {
        _more.push_back(std::move(continuation));
    }
}

bool TaskStateBase::AddWaiter(std::coroutine_handle<> coroutine, ResumeContext context) {
    std::lock_guard lock(_mutex);
    // Checked under the lock that the finish also holds: the coroutine is either queued before the
    // waiters are taken or told not to suspend. Otherwise it could wait forever.
    if (Status() != TaskStatus::Running) {
        return false;
    }
    // The waiter will see the outcome at its await, so a failure is not "unobserved".
    _observed = true;
    Push(TaskContinuation{coroutine, context, {}});
    return true;
}

void TaskStateBase::AddCallback(TaskCallback callback) {
    {
        std::lock_guard lock(_mutex);
        if (Status() == TaskStatus::Running) {
            Push(TaskContinuation{{}, ResumeContext::AnyThread, std::move(callback)});
            return;
        }
    }
    TaskContinuation now{{}, ResumeContext::AnyThread, std::move(callback)};
    // Runs after the lock is released, because the callback receives this state and may call
    // members that lock the same non-recursive mutex.
    Dispatch(now);
}

bool TaskStateBase::TryFinishFromCoroutine(std::exception_ptr error) {
    const TaskStatus status = StatusFor(error);
    return TryFinish(status, std::move(error));
}

bool TaskStateBase::TryFinish(TaskStatus status, std::exception_ptr error) {
    std::unique_lock lock(_mutex);
    if (Status() != TaskStatus::Running) {
        return false;
    }
    return FinishLocked(lock, status, std::move(error));
}

bool TaskStateBase::FinishLocked(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error) {
    _error = error;
    // Pairs with the acquire load in Status(), so a thread that sees a finished status without
    // locking also sees the result stored before it.
    _status.store(status, std::memory_order_release);
    TaskContinuation first = std::move(_first);
    const bool hasFirst = std::exchange(_hasFirst, false);
    std::vector<TaskContinuation> more = std::move(_more);
    _more.clear();
    // With a handle left, say _handles == 1, nothing is logged here and ReleaseHandle decides when
    // the count reaches 0.
    const bool report = status == TaskStatus::Faulted && _handles == 0 && !_observed;
    if (report) {
        _observed = true;
    }
    // Waiters run without the lock: a resumed coroutine may await this task again, read it or
    // drop its last handle.
    lock.unlock();
    if (hasFirst) {
        Dispatch(first);
    }
    for (auto& continuation : more) {
        Dispatch(continuation);
    }
    if (report) {
        ReportUnobserved(error);
    }
    return true;
}

void TaskStateBase::Dispatch(TaskContinuation& continuation) {
    // An exception from a callback stops here, so the remaining waiters still run and nothing
    // escapes into the noexcept final await of a coroutine.
    if (continuation.callback) {
        try {
            continuation.callback(*this);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
        return;
    }
    TaskScheduler::Resume(continuation.context, continuation.coroutine);
}

std::exception_ptr TaskStateBase::ObserveError() {
    std::lock_guard lock(_mutex);
    // Asking too early leaves _observed unset, so a later failure can still be reported.
    if (Status() == TaskStatus::Running) {
        return nullptr;
    }
    _observed = true;
    return _error;
}

void TaskStateBase::RethrowIfFailed() {
    std::exception_ptr error;
    {
        std::lock_guard lock(_mutex);
        if (Status() == TaskStatus::Running) {
            throw std::logic_error("The task has not finished; await it instead of reading its result");
        }
        _observed = true;
        error = _error;
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void TaskStateBase::MarkObserved() {
    std::lock_guard lock(_mutex);
    _observed = true;
}

void TaskStateBase::AddHandle() {
    std::lock_guard lock(_mutex);
    ++_handles;
}

void TaskStateBase::ReleaseHandle() {
    std::exception_ptr unobserved;
    {
        std::lock_guard lock(_mutex);
        --_handles;
        // If the task is still running when the count reaches 0, this does nothing and
        // FinishLocked makes the check.
        if (_handles == 0 && Status() == TaskStatus::Faulted && !_observed) {
            _observed = true;
            unobserved = _error;
        }
    }
    if (unobserved) {
        ReportUnobserved(unobserved);
    }
}

}  // namespace orvia::detail
