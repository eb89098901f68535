#pragma once

#include "tasks/Task.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvia {

// The producer side of a Task that no coroutine computes: an SDK callback, a popup's close, a
// loader's answer. Whoever holds the source finishes the task once; the Set... forms throw when
// it has already finished, the TrySet... forms return false instead. Copies share one task.
// Waiters resume as Task describes: a main-thread awaiter on the main thread, others on the
// thread that finishes the source. Callable from any thread.
template <typename T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(MakePooledShared<detail::TaskState<T>>()) {}

    // False only for a moved-from source.
    bool IsValid() const { return _state != nullptr; }

    // A new handle to the task this source finishes.
    orvia::Task<T> Task() const { return orvia::Task<T>(_state); }

    template <typename U = T>
        requires(!std::is_void_v<T> && std::is_constructible_v<T, U &&>)
    void SetResult(U&& value) const {
        if (!TrySetResult(std::forward<U>(value))) {
            ThrowFinished();
        }
    }

    template <typename U = T>
        requires(!std::is_void_v<T> && std::is_constructible_v<T, U &&>)
    bool TrySetResult(U&& value) const {
        return _state->TrySetValue(std::forward<U>(value));
    }

    void SetResult() const
        requires std::is_void_v<T>
    {
        if (!TrySetResult()) {
            ThrowFinished();
        }
    }

    bool TrySetResult() const
        requires std::is_void_v<T>
    {
        return _state->TrySetValue();
    }

    void SetException(std::exception_ptr error) const {
        if (!TrySetException(std::move(error))) {
            ThrowFinished();
        }
    }

    bool TrySetException(std::exception_ptr error) const {
        return _state->TryFinish(TaskStatus::Faulted, std::move(error));
    }

    void SetCanceled() const {
        if (!TrySetCanceled()) {
            ThrowFinished();
        }
    }

    bool TrySetCanceled() const {
        return _state->TryFinish(TaskStatus::Canceled,
                                 std::make_exception_ptr(OperationCanceledException("A task was canceled.")));
    }

private:
    [[noreturn]] static void ThrowFinished() {
        throw std::logic_error("The task of this completion source has already finished");
    }

    std::shared_ptr<detail::TaskState<T>> _state;
};

}  // namespace orvia
