#pragma once

#include "engine/core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"
#include "tasks/TimerQueue.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace orvia {

// Helpers over tasks that the whole game uses: reporting fire-and-forget failures, swallowing
// cancellations, deadlines for completion sources, polling waits, racing a task against a token,
// wrapping callback APIs and coming back to the main thread. Static; callable from any thread
// (WaitUntil polls on the thread that starts it, which is meant to be the main thread).
class TasksUtils {
public:
    // Milliseconds of one frame at 60 frames per second; the default poll interval.
    static constexpr int FrameTime = 16;

    // Fire-and-forget: if `task` faults (now or later), its exception goes to the exception log.
    // Cancellations are not failures and are not logged.
    template <typename T>
    static void AvoidUnobserved(const Task<T>& task) {
        const auto& state = detail::TaskAccess::State(task);
        if (!state) {
            return;
        }
        state->MarkObserved();
        state->AddCallback([](detail::TaskStateBase& finished) {
            if (finished.Status() == TaskStatus::Faulted) {
                Log::Exception(finished.ObserveError());
            }
        });
    }

    // Awaits `target`; a cancellation (an OperationCanceledException, a cancelled task) ends the
    // returned task normally, any other failure is passed on.
    template <typename T>
    static Task<> SkipCancelException(Task<T> target) {
        try {
            co_await target;
        } catch (const OperationCanceledException&) {
        }
    }

    // Gives `source` a deadline: when nobody has finished it within `delay` (on the injected
    // clock), it is cancelled; a result, failure or cancellation that came first stands. Nothing
    // for a moved-from source. Runs on by itself (the deadline is a timer-queue entry, dropped
    // as soon as the source finishes).
    template <typename T>
    static void CancelAfter(const TaskCompletionSource<T>& source, std::chrono::nanoseconds delay) {
        if (!source.IsValid()) {
            return;
        }
        const TimerQueue::TimerId deadline = TimerQueue::After(delay, [source] { source.TrySetCanceled(); });
        source.Task().OnCompleted([deadline] { TimerQueue::Cancel(deadline); });
    }

    // Polls `predicate` every `milliseconds` (wall clock; zero or less: every frame) until it is
    // true or `cancellationToken` is cancelled. Always ends normally: a cancellation, or any
    // failure inside (the predicate's included), just ends the wait.
    static Task<> WaitUntil(std::function<bool()> predicate, std::stop_token cancellationToken = {},
                            int milliseconds = FrameTime);

    // Races `task` against `token`: the task's result (or failure) when it finishes first;
    // `cancelValue` at once when the token is cancelled first (or already was), leaving the task
    // to run on, with a later failure only logged.
    template <typename T>
        requires(!std::is_void_v<T>)
    static Task<T> WithFastCancellationSafe(Task<T> task, std::stop_token token, T cancelValue = T{}) {
        if (task.IsCompleted() || !token.stop_possible()) {
            co_return co_await task;
        }
        // Awaited into a named value: GCC 12 mishandles a co_await inside an if condition.
        const bool canceled = co_await Race(task, token);
        if (canceled) {
            AvoidUnobserved(task);
            co_return cancelValue;
        }
        co_return co_await task;
    }

    static Task<> WithFastCancellationSafe(Task<> task, std::stop_token token);

    // Turns a callback API into a task. `action` is called at once with a callback that finishes
    // the task (later calls are ignored; it may be called from any thread); cancelling
    // `cancellationToken` finishes the task at once, with the default value for the typed form.
    static Task<> FromCallback(std::function<void(std::function<void()>)> action,
                               std::stop_token cancellationToken = {});

    template <typename T>
    static Task<T> FromCallback(std::function<void(std::function<void(T)>)> action,
                                std::stop_token cancellationToken = {}) {
        TaskCompletionSource<T> source;
        action([source](T value) { source.TrySetResult(std::move(value)); });
        co_return co_await WithFastCancellationSafe(source.Task(), std::move(cancellationToken), T{});
    }

    // Switches to the main thread, then awaits `source` and passes on its result or failure; the
    // returned task finishes on the main thread.
    template <typename T>
    static Task<T> RunInMainThread(Task<T> source) {
        co_await SwitchToMainThread();
        co_return co_await source;
    }

    // The same for work that must also start on the main thread: `start` is called there.
    template <typename T>
    static Task<T> RunInMainThread(std::function<Task<T>()> start) {
        co_await SwitchToMainThread();
        co_return co_await start();
    }

private:
    // True when `token` was cancelled before `task` finished. Resumes on the thread that decided
    // the race; the caller's own await brings the result back to its context.
    template <typename T>
    static Task<bool> Race(Task<T> task, std::stop_token token) {
        TaskCompletionSource<bool> winner;
        task.OnCompleted([winner] { winner.TrySetResult(false); });
        // The registration goes with this frame whichever side wins.
        std::stop_callback registration(token, [winner] { winner.TrySetResult(true); });
        co_return co_await winner.Task();
    }
};

}  // namespace orvia
