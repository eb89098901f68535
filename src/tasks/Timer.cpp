#include "tasks/Timer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tasks/Awaitables.h"

#include <algorithm>

namespace orvia {

namespace {

IClock::WallTime EndTimeFromNow(Timer::TimeSpan span) {
    return std::chrono::time_point_cast<IClock::WallTime::duration>(Time::Clock().WallNow() + span);
}

Timer::TimeSpan Until(IClock::WallTime endTime) {
    return std::chrono::duration_cast<Timer::TimeSpan>(endTime - Time::Clock().WallNow());
}

}  // namespace

// --- Events ----------------------------------------------------------------------------------

SubscriptionId Timer::TickEvent::Subscribe(std::function<void(TimeSpan)> handler) {
    if (!handler) {
        return 0;
    }
    const SubscriptionId id = _timer._tick.Subscribe(handler);
    handler(_timer._timeLeft);
    return id;
}

SubscriptionId Timer::OnceEvent::Subscribe(std::function<void()> handler) {
    if (!handler) {
        return 0;
    }
    const SubscriptionId id = ++_lastId;
    _handlers.emplace_back(id, std::move(handler));
    return id;
}

void Timer::OnceEvent::Unsubscribe(SubscriptionId id) {
    std::erase_if(_handlers, [id](const auto& entry) { return entry.first == id; });
}

void Timer::OnceEvent::InvokeAndClear() {
    // Taken out first: a handler that subscribes again (to restart something at the following
    // stop) is kept for that stop, and one that destroys the timer leaves this list intact.
    auto handlers = std::move(_handlers);
    _handlers.clear();
    for (auto& [id, handler] : handlers) {
        handler();
    }
}

// --- Timer -----------------------------------------------------------------------------------

Timer::Timer() : _self(std::make_shared<Timer*>(this)) {}

Timer::~Timer() {
    Break();
    _self.reset();
}

void Timer::StartTimer(TimeSpan duration) {
    if (_isStarted) {
        Log::Error("Таймер был уже запущен.");
        return;
    }
    // A paused countdown's routine has not noticed yet; it must not tick the new one.
    MainThreadHelper::StopRoutineFromMainThread(_timerRoutine);
    if (_focusSubscription == 0) {
        _focusSubscription = MainThreadHelper::ApplicationFocusChanged().Subscribe(
            [self = std::weak_ptr<Timer*>(_self)](bool) {
                if (auto timer = self.lock()) {
                    (*timer)->OnFocusChanged();
                }
            });
    }
    _timeLeft = duration;
    _endTime = EndTimeFromNow(duration);
    _isStarted = true;
    _isElapsed = false;
    _timerRoutine = MainThreadHelper::StartRoutineFromMainThread(
        MainThreadHelper::Routine([this](std::stop_token token) { return Countdown(this, std::move(token)); }));
    _tick.Invoke(duration);
}

void Timer::StartOrUpdate(TimeSpan duration) {
    if (!_isStarted) {
        StartTimer(duration);
    } else {
        UpdateTimer(duration);
    }
}

void Timer::UpdateTimer(TimeSpan timeLeft) {
    _timeLeft = timeLeft;
    // Moving the end time is what makes the update stick: every tick recomputes the time left
    // from it.
    if (_isStarted) {
        _endTime = EndTimeFromNow(timeLeft);
    }
}

void Timer::Pause() { _isStarted = false; }

void Timer::StopTimer() {
    Break();
    RaiseStopEvents();
}

void Timer::Break() {
    _isStarted = false;
    _isElapsed = true;
    _timeLeft = TimeSpan::zero();
    MainThreadHelper::StopRoutineFromMainThread(_timerRoutine);
    _timerRoutine = {};
    if (_focusSubscription != 0) {
        MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(_focusSubscription, 0));
    }
}

void Timer::RaiseStopEvents() {
    const std::weak_ptr<Timer*> alive = _self;
    StopOnce.InvokeAndClear();
    if (alive.expired()) {
        return;
    }
    Stop.Invoke();
}

// The routine touches the timer only after a wait that did not throw: Break (from the owner,
// a handler or the destructor) cancels its token, so the next await ends it.
Task<> Timer::Countdown(Timer* timer, std::stop_token token) {
    for (;;) {
        co_await Delay(std::chrono::seconds(1), token, TimeKind::Game);
        if (!timer->_isStarted) {
            co_return;  // paused: ends without stop events
        }
        timer->OnTick();
    }
}

void Timer::OnTick() {
    _timeLeft = Until(_endTime);
    if (_timeLeft > TimeSpan::zero()) {
        _tick.Invoke(_timeLeft);
        return;
    }
    // Run out: the last tick reports zero, then the stop handlers run, so a handler that
    // restarts the timer is not followed by a stale zero tick.
    const std::weak_ptr<Timer*> alive = _self;
    Break();
    _tick.Invoke(_timeLeft);
    if (alive.expired()) {
        return;
    }
    RaiseStopEvents();
}

void Timer::OnFocusChanged() {
    if (!_isStarted) {
        return;
    }
    if (_timeLeft <= TimeSpan::zero()) {
        StopTimer();
        return;
    }
    // May go negative after a long absence; the next tick then stops the timer.
    _timeLeft = Until(_endTime);
}

}  // namespace orvia
