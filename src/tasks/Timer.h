#pragma once

#include "engine/core/Event.h"
#include "engine/core/Clock.h"
#include "tasks/MainThreadHelper.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvia {

// A countdown of device time that ticks about once a second. It measures against an end time on
// the device clock (IClock::WallNow), so the time left stays right while the game sits in the
// background; the ticks themselves come from a game-time routine of MainThreadHelper. Stop
// handlers run whenever the countdown runs out (StopOnce ones only at the next stop).
//
// Updating a running timer (StartOrUpdate, UpdateTimer) moves its end time to now + the new
// span, so the next tick counts down from the new value instead of the old end time.
//
// States: idle (IsElapsed) → running (IsStarted) → idle again through StopTimer (with the stop
// events) or Break (without); Pause leaves it neither started nor elapsed, and a later StartTimer
// starts a fresh countdown. Owned by whoever uses it; main thread only.
class Timer {
public:
    using TimeSpan = std::chrono::nanoseconds;

    // The Tick event: adding a handler also calls it at once with the current time left.
    class TickEvent {
    public:
        SubscriptionId Subscribe(std::function<void(TimeSpan)> handler);
        void Unsubscribe(SubscriptionId id) { _timer._tick.Unsubscribe(id); }
        SubscriptionId operator+=(std::function<void(TimeSpan)> handler) { return Subscribe(std::move(handler)); }
        void operator-=(SubscriptionId id) { Unsubscribe(id); }

    private:
        friend class Timer;
        explicit TickEvent(Timer& timer) : _timer(timer) {}
        Timer& _timer;
    };

    // An event whose handlers are called once, at its next raise, and then removed. Handlers
    // added while it is raised wait for the raise after.
    class OnceEvent {
    public:
        SubscriptionId Subscribe(std::function<void()> handler);
        void Unsubscribe(SubscriptionId id);
        SubscriptionId operator+=(std::function<void()> handler) { return Subscribe(std::move(handler)); }
        void operator-=(SubscriptionId id) { Unsubscribe(id); }
        std::size_t SubscriberCount() const { return _handlers.size(); }

    private:
        friend class Timer;
        void InvokeAndClear();
        std::vector<std::pair<SubscriptionId, std::function<void()>>> _handlers;
        SubscriptionId _lastId = 0;
    };

    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    OnceEvent StopOnce;
    Event<> Stop;
    TickEvent Tick{*this};

    // Starts the countdown; a running timer refuses with an error in the log.
    void StartTimer(TimeSpan duration);
    // Starts the timer, or sets a running one to `duration` from now.
    void StartOrUpdate(TimeSpan duration);
    // Sets the time left; a running timer now ends `timeLeft` from now.
    void UpdateTimer(TimeSpan timeLeft);
    // Stops counting without stop events; the time left is kept.
    void Pause();
    // Break, then the StopOnce handlers (then removed), then the Stop handlers.
    void StopTimer();
    // Back to idle without any event.
    void Break();

    bool IsStarted() const { return _isStarted; }
    bool IsElapsed() const { return _isElapsed; }
    TimeSpan TimeLeft() const { return _timeLeft; }

private:
    static Task<> Countdown(Timer* timer, std::stop_token token);
    void OnTick();
    void OnFocusChanged();
    void RaiseStopEvents();

    Event<TimeSpan> _tick;
    RoutineHandle _timerRoutine;
    IClock::WallTime _endTime{};
    bool _isStarted = false;
    bool _isElapsed = true;
    TimeSpan _timeLeft{0};
    SubscriptionId _focusSubscription = 0;
    // Focus handlers hold this weakly: a handler already taken for the current raise finds the
    // timer gone instead of touching a destroyed one.
    std::shared_ptr<Timer*> _self;
};

}  // namespace orvia
