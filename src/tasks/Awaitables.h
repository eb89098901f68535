#pragma once

#include "engine/core/Time.h"
#include "tasks/CancellationToken.h"
#include "tasks/FrameScheduler.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/Task.h"
#include "tasks/TaskScheduler.h"
#include "tasks/TimerQueue.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <optional>
#include <stop_token>

namespace orvia {

// Which clock a Delay measures.
enum class TimeKind {
    Game,  // the frame loop's game time: stops while the application is paused
    Wall,  // the injected clock's steady time: runs on in the background, waits from any thread
};

// The awaitables a coroutine uses to say what it waits for:
//
//   co_await SwitchToMainThread();          // continue on the main thread (no-op when there)
//   co_await SwitchToThreadPool();          // continue on a worker
//   co_await NextFrame(token);              // the next frame, right after the main-thread queue drains
//   co_await EndOfFrame(token);             // the end of this frame, after drawing
//   co_await Delay(1s, token);              // game time by default, TimeKind::Wall for the clock
//   co_await WaitUntil(predicate, token);   // polled once per frame on the main thread
//
// A token is a CancellationToken: a std::stop_token as it is, or the token of a
// ResettableCancellationSource (which the level lists use, so that a rebound button's
// cancellation costs no allocation). Every wait that takes a token ends early when the token is
// cancelled and throws OperationCanceledException from the await; so does a wait whose token
// was cancelled before it began, or while its resumption was on its way. A cancelled wait resumes through its queue
// (never inside the code that cancelled it). Frame waits need the registered MainThreadHelper.
// The awaiters live in the suspended frame and allocate nothing (a wall-clock delay takes one
// node in the timer queue).

namespace detail {

class SwitchToMainThreadAwaiter {
public:
    bool await_ready() const noexcept { return TaskScheduler::IsMainThread(); }
    void await_suspend(std::coroutine_handle<> coroutine) const {
        TaskScheduler::Post(ResumeContext::MainThread, coroutine);
    }
    void await_resume() const noexcept {}
};

class SwitchToThreadPoolAwaiter {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> coroutine) const {
        TaskScheduler::Post(ResumeContext::AnyThread, coroutine);
    }
    void await_resume() const noexcept {}
};

// Shared by the frame waits: the next frame, the end of the frame and game-time delays.
class FrameWaitAwaiter {
public:
    enum class Kind { NextFrame, EndOfFrame, GameTime };

    FrameWaitAwaiter(Kind kind, CancellationToken token, double seconds = 0.0)
        : _kind(kind), _seconds(seconds), _token(std::move(token)) {}
    FrameWaitAwaiter(const FrameWaitAwaiter&) = delete;
    FrameWaitAwaiter& operator=(const FrameWaitAwaiter&) = delete;

    bool await_ready() const noexcept {
        return _token.IsCancellationRequested() || (_kind == Kind::GameTime && _seconds <= 0.0);
    }

    bool await_suspend(std::coroutine_handle<> coroutine) {
        _waiter.coroutine = coroutine;
        _waiter.context = TaskScheduler::CurrentContext();
        // The cancellation hook goes first: once the waiter is queued, another thread may resume
        // this frame at any moment, so nothing here may touch the awaiter after queueing. A
        // cancellation that comes before the queueing makes the queueing refuse, and the
        // coroutine goes on at once (to throw from await_resume).
        if (_token.CanBeCanceled()) {
            _cancel.emplace(_token, OnCancel{this});
        }
        switch (_kind) {
            case Kind::NextFrame:
                return FrameScheduler::WaitNextFrame(_waiter);
            case Kind::EndOfFrame:
                return FrameScheduler::WaitEndOfFrame(_waiter);
            case Kind::GameTime:
                return FrameScheduler::WaitGameTime(_waiter, _seconds);
        }
        return false;
    }

    void await_resume() const { ThrowIfCancellationRequested(_token); }

private:
    struct OnCancel {
        FrameWaitAwaiter* self;
        void operator()() const noexcept {
            if (FrameScheduler::Cancel(self->_waiter)) {
                TaskScheduler::Post(self->_waiter.context, self->_waiter.coroutine);
            }
        }
    };

    Kind _kind;
    double _seconds;
    CancellationToken _token;
    FrameScheduler::Waiter _waiter;
    // Last, so that it is unregistered before the waiter it refers to goes.
    std::optional<CancellationCallback<OnCancel>> _cancel;
};

class WallDelayAwaiter {
public:
    WallDelayAwaiter(std::chrono::nanoseconds delay, CancellationToken token)
        : _delay(delay), _token(std::move(token)) {}
    WallDelayAwaiter(const WallDelayAwaiter&) = delete;
    WallDelayAwaiter& operator=(const WallDelayAwaiter&) = delete;

    bool await_ready() const noexcept { return _token.IsCancellationRequested() || _delay.count() <= 0; }

    bool await_suspend(std::coroutine_handle<> coroutine) {
        _waiter.coroutine = coroutine;
        _waiter.context = TaskScheduler::CurrentContext();
        _waiter.due = Time::Clock().SteadyNow() + _delay;
        // As for frame waits: hook the cancellation before handing the frame to the queue.
        if (_token.CanBeCanceled()) {
            _cancel.emplace(_token, OnCancel{this});
        }
        return TimerQueue::Schedule(_waiter);
    }

    void await_resume() const { ThrowIfCancellationRequested(_token); }

private:
    struct OnCancel {
        WallDelayAwaiter* self;
        void operator()() const noexcept {
            if (TimerQueue::Cancel(self->_waiter)) {
                TaskScheduler::Post(self->_waiter.context, self->_waiter.coroutine);
            }
        }
    };

    std::chrono::nanoseconds _delay;
    CancellationToken _token;
    TimerQueue::Waiter _waiter;
    std::optional<CancellationCallback<OnCancel>> _cancel;
};

// A Delay picks its clock when it is created; one awaiter type keeps `co_await Delay(...)`
// a single expression type for both.
class DelayAwaiter {
public:
    DelayAwaiter(std::chrono::nanoseconds delay, CancellationToken token, TimeKind kind) {
        if (kind == TimeKind::Game) {
            _game.emplace(FrameWaitAwaiter::Kind::GameTime, std::move(token),
                          std::chrono::duration<double>(delay).count());
        } else {
            _wall.emplace(delay, std::move(token));
        }
    }
    DelayAwaiter(const DelayAwaiter&) = delete;
    DelayAwaiter& operator=(const DelayAwaiter&) = delete;

    bool await_ready() const noexcept { return _game ? _game->await_ready() : _wall->await_ready(); }
    bool await_suspend(std::coroutine_handle<> coroutine) {
        return _game ? _game->await_suspend(coroutine) : _wall->await_suspend(coroutine);
    }
    void await_resume() const {
        if (_game) {
            _game->await_resume();
        } else {
            _wall->await_resume();
        }
    }

private:
    std::optional<FrameWaitAwaiter> _game;
    std::optional<WallDelayAwaiter> _wall;
};

}  // namespace detail

// Continues on the main thread: at once when already there, otherwise at the next drain of the
// main-thread queue.
inline detail::SwitchToMainThreadAwaiter SwitchToMainThread() { return {}; }

// Continues on a worker of the ThreadPool (always a fresh post, even from a worker).
inline detail::SwitchToThreadPoolAwaiter SwitchToThreadPool() { return {}; }

// Resumes in the next frame, right after the main-thread queue has drained and before
// MainThreadHelper::ApplicationUpdate.
inline detail::FrameWaitAwaiter NextFrame(CancellationToken token = {}) {
    return {detail::FrameWaitAwaiter::Kind::NextFrame, std::move(token)};
}

// Resumes at the end of the current frame, after drawing (FrameEvents::EndOfFrame); awaited
// during that pass, at the end of the next frame.
inline detail::FrameWaitAwaiter EndOfFrame(CancellationToken token = {}) {
    return {detail::FrameWaitAwaiter::Kind::EndOfFrame, std::move(token)};
}

// Waits `delay` of game time (checked once per frame, so it ends in the first frame at or past
// the deadline) or of the clock's steady time (TimeKind::Wall). A delay of zero or less ends at
// once. Game time is the main thread's; a worker awaiting it waits for the frame loop's game time
// and continues on the pool.
template <typename Rep, typename Period>
detail::DelayAwaiter Delay(std::chrono::duration<Rep, Period> delay, CancellationToken token = {},
                           TimeKind kind = TimeKind::Game) {
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(delay), std::move(token), kind};
}

// Polls `predicate` once per frame (right after the queue drains) until it is true; checked at
// once first, so a predicate already true costs no frame. Throws OperationCanceledException when
// `token` is cancelled. (TasksUtils::WaitUntil is the variant that ends quietly instead.)
Task<> WaitUntil(std::function<bool()> predicate, std::stop_token token = {});

}  // namespace orvia
