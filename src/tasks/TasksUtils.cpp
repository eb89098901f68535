#include "tasks/TasksUtils.h"

#include "tasks/NonResult.h"

namespace orvia {

Task<> TasksUtils::WaitUntil(std::function<bool()> predicate, std::stop_token cancellationToken, int milliseconds) {
    try {
        for (;;) {
            if (predicate()) {
                co_return;
            }
            if (cancellationToken.stop_requested()) {
                co_return;
            }
            if (milliseconds > 0) {
                co_await Delay(std::chrono::milliseconds(milliseconds), cancellationToken, TimeKind::Wall);
            } else {
                // A zero wait would spin the main thread without ever letting a frame happen.
                co_await NextFrame(cancellationToken);
            }
        }
    } catch (...) {
        // By design: a wait that was cancelled, or whose predicate failed, simply ends.
    }
}

Task<> TasksUtils::WithFastCancellationSafe(Task<> task, std::stop_token token) {
    if (task.IsCompleted() || !token.stop_possible()) {
        co_await task;
        co_return;
    }
    const bool canceled = co_await Race(task, token);
    if (canceled) {
        AvoidUnobserved(task);
        co_return;
    }
    co_await task;
}

Task<> TasksUtils::FromCallback(std::function<void(std::function<void()>)> action, std::stop_token cancellationToken) {
    TaskCompletionSource<NonResult> source;
    action([source] { source.TrySetResult(NonResult::Value); });
    co_await WithFastCancellationSafe(source.Task(), std::move(cancellationToken), NonResult::Value);
}

}  // namespace orvia
