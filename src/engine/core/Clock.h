#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvia {

// The source of every time reading in the game. The frame loop, tweens, timers, delays and
// scroll inertia never read the system clocks themselves: the application injects a RealClock,
// tests a FakeClock that only moves when the test steps it. Callable from any thread.
class IClock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~IClock() = default;

    // Monotonic time for measuring spans (frame deltas, timeouts).
    virtual SteadyTime SteadyNow() const = 0;
    // The device's date and time, for countdowns that must survive the game being suspended.
    virtual WallTime WallNow() const = 0;

    // Blocks the calling worker thread until the steady clock reaches `until` or `wake` turns
    // true (checked whenever the clock moves or WakeAll is called). Never called on the main thread.
    virtual void WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const = 0;
    // Wakes every thread blocked in WaitUntil so it re-checks its condition.
    virtual void WakeAll() const = 0;
};

class RealClock final : public IClock {
public:
    SteadyTime SteadyNow() const override { return std::chrono::steady_clock::now(); }
    WallTime WallNow() const override { return std::chrono::system_clock::now(); }
    void WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const override;
    void WakeAll() const override;

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
};

// A clock that stands still until Advance moves it; both readings move together.
class FakeClock final : public IClock {
public:
    FakeClock();

    SteadyTime SteadyNow() const override;
    WallTime WallNow() const override;
    void WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const override;
    void WakeAll() const override;

    void Advance(std::chrono::nanoseconds span);
    // Moves only the wall clock, as when the device's date is changed or the game sleeps.
    void AdvanceWall(std::chrono::nanoseconds span);

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    SteadyTime _steady;
    WallTime _wall;
};

}  // namespace orvia
