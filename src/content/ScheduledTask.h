#pragma once

#include "content/IScheduled.h"
#include "content/Scheduled.h"
#include "engine/core/Event.h"
#include "tasks/NonResult.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvia {

namespace detail {

// What the waiter of an operation without result is given: NonResult's one value.
template <typename T>
struct ScheduledValue {
    using Type = T;
};
template <>
struct ScheduledValue<void> {
    using Type = NonResult;
};

// Everything of a ScheduledTask but the wait, which differs between the two forms.
template <typename T>
class ScheduledTaskCore : public Scheduled, public IScheduled<T> {
public:
    using Value = typename ScheduledValue<T>::Type;
    using Function = std::function<Task<T>()>;

    explicit ScheduledTaskCore(Function task) : _task(std::move(task)), _result(_t.Task()) {}
    ScheduledTaskCore(const ScheduledTaskCore&) = delete;
    ScheduledTaskCore& operator=(const ScheduledTaskCore&) = delete;

    // Raised when the entry is aborted before it ran (the pool takes it out of its queue).
    Event<>& Aborted() { return _aborted; }

    bool IsInProcess() const { return _inProcess; }
    // The operation has finished, or the entry was aborted.
    bool IsFinished() const { return _t.Task().IsCompleted(); }

    Task<> Execute() override {
        _inProcess = true;
        // The function lives in this frame until its task is over: a coroutine lambda keeps its
        // captures in the lambda object, which must outlive the coroutine it started.
        Function task = std::exchange(_task, nullptr);
        try {
            if (!task) {
                throw std::logic_error("A scheduled operation was run twice or has no function");
            }
            if constexpr (std::is_void_v<T>) {
                Task<> running = task();
                co_await running;
                _t.TrySetResult(NonResult::Value);
            } else {
                Task<T> running = task();
                T value = co_await running;
                _t.TrySetResult(std::move(value));
            }
        } catch (const OperationCanceledException&) {
            _t.TrySetCanceled();
        } catch (...) {
            // The waiter sees the operation's failure when it awaits its result; the pool goes
            // on with its next entry.
            _t.TrySetException(std::current_exception());
        }
        _inProcess = false;
    }

    void Abort() override {
        if (_inProcess || _t.Task().IsCompleted()) {
            return;
        }
        _task = nullptr;
        _aborted.Invoke();
        _t.TrySetResult(Value{});
    }

    void Dispose() override { _aborted.Clear(); }

protected:
    Function _task;
    Event<> _aborted;
    bool _inProcess = false;
    TaskCompletionSource<Value> _t;
    // A handle held for as long as the entry lives, so that a failure is reported as unobserved
    // only if no waiter has looked at it by then, not the moment it happens.
    Task<Value> _result;
};

}  // namespace detail

// One operation queued in the LoadingPool: the function that starts it (called once, when its
// turn comes), and the result its waiter awaits. The result is the operation's own; an entry
// aborted before it ran gives T's default value (Canceled for a LoadResult), and its function is
// never called. The pool and the waiter share the entry (std::shared_ptr). Main thread only.
template <typename T = void>
class ScheduledTask final : public detail::ScheduledTaskCore<T> {
public:
    using detail::ScheduledTaskCore<T>::ScheduledTaskCore;

    Task<T> WaitForResult() override { return this->_t.Task(); }
};

template <>
class ScheduledTask<void> final : public detail::ScheduledTaskCore<void> {
public:
    using detail::ScheduledTaskCore<void>::ScheduledTaskCore;

    Task<> WaitForComplete() override { return Wait(_t.Task()); }

private:
    static Task<> Wait(Task<NonResult> pending) { co_await pending; }
};

}  // namespace orvia
