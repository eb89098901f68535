/*
 * Lets threads sleep until a deadline or a wake flag. RealClock's deadline passes by itself, while
 * FakeClock's passes only when Advance moves its stored time and notifies the waiters.
 */
#include "engine/core/Clock.h"

namespace orvia {

void RealClock::WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const {
    std::unique_lock lock(_mutex);
    _changed.wait_until(lock, until, [&] { return wake.load(); });
}

// Set the wake flag before calling this. Taking the mutex keeps the notification from slipping
// between a waiter's check of the flag and its sleep.
void RealClock::WakeAll() const {
    std::lock_guard lock(_mutex);
    _changed.notify_all();
}

FakeClock::FakeClock()
    : _steady(SteadyTime{} + std::chrono::hours(1)),
      // A fixed, ordinary date keeps tests independent of the day they run on.
      _wall(WallTime{} + std::chrono::seconds(1'798'761'600)) {}

IClock::SteadyTime FakeClock::SteadyNow() const {
    std::lock_guard lock(_mutex);
    return _steady;
}

IClock::WallTime FakeClock::WallNow() const {
    std::lock_guard lock(_mutex);
    return _wall;
}

void FakeClock::WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return wake.load() || _steady >= until; });
}

void FakeClock::WakeAll() const {
    std::lock_guard lock(_mutex);
    _changed.notify_all();
}

void FakeClock::Advance(std::chrono::nanoseconds span) {
    {
        std::lock_guard lock(_mutex);
        _steady += span;
        // The cast drops what is finer than the wall clock's tick: with microsecond ticks, 1,500
        // ns adds 1.
        _wall += std::chrono::duration_cast<WallTime::duration>(span);
    }
    _changed.notify_all();
}

void FakeClock::AdvanceWall(std::chrono::nanoseconds span) {
    {
        std::lock_guard lock(_mutex);
        _wall += std::chrono::duration_cast<WallTime::duration>(span);
    }
    _changed.notify_all();
}

}  // namespace orvia
