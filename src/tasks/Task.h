#pragma once

#include "engine/core/BlockPool.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TaskScheduler.h"

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvia {

enum class TaskStatus : std::uint8_t {
    Running,    // not finished yet
    Completed,  // finished with its result
    Faulted,    // finished with an exception
    Canceled,   // finished by cancellation (an OperationCanceledException escaped, or a source was cancelled)
};

template <typename T = void>
class Task;
template <typename T = void>
class TaskCompletionSource;

namespace detail {

class TaskStateBase;
using TaskCallback = std::function<void(TaskStateBase&)>;

// One party waiting for a task: a suspended coroutine with the context it awaited from, or a
// callback run on the thread that finishes the task.
struct TaskContinuation {
    std::coroutine_handle<> coroutine;
    ResumeContext context = ResumeContext::AnyThread;
    TaskCallback callback;
};

// What a coroutine frame, its completion source and every Task handle share: the outcome and
// the parties waiting for it. Reference-counted, so that whoever goes first (the frame when the
// work finishes, the last handle when the caller loses interest) leaves the other intact.
// Every member is safe to call from any thread.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase() = default;

    TaskStatus Status() const { return _status.load(std::memory_order_acquire); }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }

    // Queues a coroutine to resume on completion; false when the task has already finished, in
    // which case the caller simply goes on.
    bool AddWaiter(std::coroutine_handle<> coroutine, ResumeContext context);
    // Runs `callback` on the completing thread, or at once when the task has already finished.
    void AddCallback(TaskCallback callback);

    // Finishes the task; false when it had finished already. A coroutine's outcome is read
    // from its exception: none is a result, an OperationCanceledException a cancellation,
    // anything else a failure.
    bool TryFinishFromCoroutine(std::exception_ptr error);
    bool TryFinish(TaskStatus status, std::exception_ptr error);

    // The stored exception of a faulted or cancelled task (null otherwise); reading it counts
    // as observing the failure.
    std::exception_ptr ObserveError();
    // Rethrows the stored exception; throws std::logic_error while the task still runs.
    void RethrowIfFailed();
    void MarkObserved();

    void AddHandle();
    void ReleaseHandle();

protected:
    // Stores the outcome and releases the waiters. The lock must be held and is released.
    bool FinishLocked(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error);

    mutable std::mutex _mutex;

private:
    void Push(TaskContinuation continuation);
    void Dispatch(TaskContinuation& continuation);

    std::atomic<TaskStatus> _status{TaskStatus::Running};
    std::exception_ptr _error;
    // Nearly every task has one waiter; it lives here so that awaiting allocates nothing.
    TaskContinuation _first;
    bool _hasFirst = false;
    std::vector<TaskContinuation> _more;
    int _handles = 0;
    bool _observed = false;
};

template <typename T>
class TaskState final : public TaskStateBase {
public:
    // The coroutine's co_return, before the frame finishes the state.
    template <typename U>
    void StoreValue(U&& value) {
        _value.emplace(std::forward<U>(value));
    }

    template <typename U>
    bool TrySetValue(U&& value) {
        std::unique_lock lock(_mutex);
        if (Status() != TaskStatus::Running) {
            return false;
        }
        _value.emplace(std::forward<U>(value));
        return FinishLocked(lock, TaskStatus::Completed, nullptr);
    }

    const T& Value() {
        RethrowIfFailed();
        return *_value;
    }

    // What an await hands back: a copy, so that any number of awaiters see the same result; a
    // move-only result goes to the first awaiter.
    T TakeValue() {
        RethrowIfFailed();
        if constexpr (std::is_copy_constructible_v<T>) {
            return *_value;
        } else {
            return std::move(*_value);
        }
    }

private:
    std::optional<T> _value;
};

template <>
class TaskState<void> final : public TaskStateBase {
public:
    bool TrySetValue() {
        std::unique_lock lock(_mutex);
        if (Status() != TaskStatus::Running) {
            return false;
        }
        return FinishLocked(lock, TaskStatus::Completed, nullptr);
    }

    void Value() { RethrowIfFailed(); }
    void TakeValue() { RethrowIfFailed(); }
};

template <typename T>
class TaskPromiseBase {
public:
    TaskPromiseBase() : _state(MakePooledShared<TaskState<T>>()) {}
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;

    ~TaskPromiseBase() {
        // A frame destroyed while suspended (its resumption was dropped at shutdown) never
        // reaches its end; whoever waits for it learns that its work was abandoned.
        if (!_state->IsCompleted()) {
            _state->TryFinish(TaskStatus::Canceled,
                              std::make_exception_ptr(OperationCanceledException(
                                  "The task was abandoned before it finished.")));
        }
    }

    // Frames come from the block pool: a screen that starts a load per element (a level button
    // per rebind) makes and frees them all the time.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Deallocate(frame, size); }

    // Tasks run eagerly: the body runs on the caller's stack up to its first suspension.
    std::suspend_never initial_suspend() const noexcept { return {}; }

    // The outcome is published after the body's locals are destroyed, then the frame frees
    // itself (the awaiter does not suspend). Waiters on the same thread resume from here.
    struct FinalAwaiter {
        TaskPromiseBase* promise;
        bool await_ready() noexcept {
            promise->_state->TryFinishFromCoroutine(std::exchange(promise->_error, nullptr));
            return true;
        }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return FinalAwaiter{this}; }

    void unhandled_exception() noexcept { _error = std::current_exception(); }

protected:
    std::shared_ptr<TaskState<T>> _state;
    std::exception_ptr _error;
};

template <typename T>
class TaskPromise final : public TaskPromiseBase<T> {
public:
    Task<T> get_return_object();

    template <typename U = T>
        requires std::is_constructible_v<T, U&&>
    void return_value(U&& value) {
        this->_state->StoreValue(std::forward<U>(value));
    }
};

template <>
class TaskPromise<void> final : public TaskPromiseBase<void> {
public:
    Task<void> get_return_object();
    void return_void() noexcept {}
};

// Reaches the shared state of a task, for the helpers of this folder.
struct TaskAccess {
    template <typename T>
    static const std::shared_ptr<TaskState<T>>& State(const Task<T>& task) {
        return task._state;
    }
};

}  // namespace detail

// The result of an asynchronous operation, and the coroutine type that produces one.
//
// A coroutine returning Task<T> starts running when it is called and runs on the caller's
// stack until its first suspension. The Task is a handle to a reference-counted state shared
// with the frame: dropping every handle does not stop the work, and the frame frees itself when
// it finishes. An exception that escapes the body is stored and rethrown at co_await (or by
// Result()); an OperationCanceledException makes the task cancelled instead of faulted. A
// failure nobody awaited or read is written to the log when the last handle goes (or when the
// task fails after that); fire-and-forget work should go through TasksUtils::AvoidUnobserved.
//
// A coroutine that awaits a task from the main thread resumes on the main thread: completion
// on another thread posts the resumption to MainThreadHelper's queue. Awaiting from any other
// thread resumes on the thread that completes the task. A task may be awaited any number of
// times, from several coroutines; each sees the same result.
//
// Coroutine lambdas keep their captures in the lambda object, not in the frame: a capturing
// lambda must outlive its coroutine, or pass what the coroutine needs as parameters.
//
// FIXME: GCC 12 miscompiles a co_await written directly in the condition of an if, while or
// switch: the coroutine crashes when it is resumed after really suspending there. Await into a
// named value first (`const bool done = co_await x; if (done) ...`); an if with an initialiser
// and a co_await inside an ordinary expression are fine.
//
// Handles may be copied and read from any thread. Nothing here blocks: reading Result() of a
// running task is an error, not a wait.
template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using ValueType = T;

    Task() noexcept = default;
    Task(const Task& other) noexcept : _state(other._state) {
        if (_state) {
            _state->AddHandle();
        }
    }
    Task(Task&& other) noexcept : _state(std::move(other._state)) {}
    Task& operator=(Task other) noexcept {
        std::swap(_state, other._state);
        return *this;
    }
    ~Task() {
        if (_state) {
            _state->ReleaseHandle();
        }
    }

    // False for a default-constructed or moved-from handle.
    bool IsValid() const { return _state != nullptr; }
    TaskStatus Status() const { return _state ? _state->Status() : TaskStatus::Running; }
    // True once the task has finished in any way: with a result, faulted or cancelled.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Completed; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The stored exception of a faulted or cancelled task, null otherwise. Reading it counts as
    // observing the failure.
    std::exception_ptr Exception() const { return _state ? _state->ObserveError() : nullptr; }

    // The result of a finished task; rethrows its exception. Throws std::logic_error while the
    // task runs: a frame that needs the result awaits it.
    decltype(auto) Result() const {
        if (!_state) {
            throw std::logic_error("The task is empty");
        }
        return _state->Value();
    }

    // Runs `callback` once the task finishes, on the thread that finishes it (at once, on this
    // thread, when it already has).
    void OnCompleted(std::function<void()> callback) const {
        if (_state && callback) {
            _state->AddCallback([callback = std::move(callback)](detail::TaskStateBase&) { callback(); });
        }
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<detail::TaskState<T>> state) noexcept : _state(std::move(state)) {}
        bool await_ready() const noexcept { return !_state || _state->IsCompleted(); }
        bool await_suspend(std::coroutine_handle<> coroutine) {
            return _state->AddWaiter(coroutine, TaskScheduler::CurrentContext());
        }
        T await_resume() {
            if (!_state) {
                throw std::logic_error("An empty task was awaited");
            }
            return _state->TakeValue();
        }

    private:
        std::shared_ptr<detail::TaskState<T>> _state;
    };

    Awaiter operator co_await() const noexcept { return Awaiter(_state); }

    template <typename U>
        requires(!std::is_void_v<T> && std::is_constructible_v<T, U &&>)
    static Task FromResult(U&& value) {
        auto state = MakePooledShared<detail::TaskState<T>>();
        state->TrySetValue(std::forward<U>(value));
        return Task(std::move(state));
    }

    static Task CompletedTask()
        requires std::is_void_v<T>
    {
        auto state = MakePooledShared<detail::TaskState<T>>();
        state->TrySetValue();
        return Task(std::move(state));
    }

    static Task FromException(std::exception_ptr error) {
        auto state = MakePooledShared<detail::TaskState<T>>();
        state->TryFinish(TaskStatus::Faulted, std::move(error));
        return Task(std::move(state));
    }

    static Task FromCanceled() {
        auto state = MakePooledShared<detail::TaskState<T>>();
        state->TryFinish(TaskStatus::Canceled, std::make_exception_ptr(OperationCanceledException("A task was canceled.")));
        return Task(std::move(state));
    }

private:
    friend class detail::TaskPromise<T>;
    friend class TaskCompletionSource<T>;
    friend struct detail::TaskAccess;

    explicit Task(std::shared_ptr<detail::TaskState<T>> state) noexcept : _state(std::move(state)) {
        if (_state) {
            _state->AddHandle();
        }
    }

    std::shared_ptr<detail::TaskState<T>> _state;
};

namespace detail {

template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(this->_state);
}

inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(this->_state);
}

}  // namespace detail

}  // namespace orvia
