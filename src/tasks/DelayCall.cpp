/*
 * Wraps an action in a coroutine that waits and then calls it. Run and SkipFrames start theirs as
 * routines with a stop token, so a cancelled wait throws from the await and the action is skipped.
 * RunAsync passes no token and waits on the pool.
 */
#include "tasks/DelayCall.h"

#include "tasks/Awaitables.h"
#include "tasks/TasksUtils.h"

namespace orvia {

namespace {

Task<> RunAfterGameTime(float delay, std::function<void()> action, std::stop_token token) {
    if (delay > 0.0f) {
        co_await Delay(std::chrono::duration<float>(delay), token, TimeKind::Game);
    } else {
        // A game-time Delay of zero or less does not suspend, so NextFrame supplies the wait.
        co_await NextFrame(token);
    }
    if (action) {
        action();
    }
}

Task<> RunAfterFrames(int frames, std::function<void()> action, std::stop_token token) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame(token);
    }
    if (action) {
        action();
    }
}

Task<> RunAfterWallTime(std::chrono::nanoseconds delay, std::function<void()> action) {
    co_await SwitchToThreadPool();
    // The wait resumes in the context it began in, hence the switch to the pool before it and to
    // the main thread after.
    co_await Delay(delay, {}, TimeKind::Wall);
    co_await SwitchToMainThread();
    if (action) {
        action();
    }
}

}  // namespace

RoutineHandle DelayCall::Run(float delay, std::function<void()> action) {
    return MainThreadHelper::StartRoutineFromMainThread(
        MainThreadHelper::Routine([delay, action = std::move(action)](std::stop_token token) {
            // The action is copied into the coroutine's own frame, so it does not depend on this
            // lambda's lifetime.
            return RunAfterGameTime(delay, action, std::move(token));
        }));
}

RoutineHandle DelayCall::SkipFrames(int frames, std::function<void()> action) {
    if (frames <= 0) {
        if (action) {
            action();
        }
        return {};
    }
    return MainThreadHelper::StartRoutineFromMainThread(
        MainThreadHelper::Routine([frames, action = std::move(action)](std::stop_token token) {
            return RunAfterFrames(frames, action, std::move(token));
        }));
}

void DelayCall::Stop(const RoutineHandle& handle) { MainThreadHelper::StopRoutineFromMainThread(handle); }

void DelayCall::RunAsync(std::chrono::nanoseconds delay, std::function<void()> action) {
    TasksUtils::AvoidUnobserved(RunAfterWallTime(delay, std::move(action)));
}

}  // namespace orvia
