/*
 * Turns steady-clock readings into per-frame deltas and an accumulated game time. BeginFrame
 * measures from the previous reading; DeltaTime, GameTime and FrameCount keep what it stored until
 * the next frame, while RealTime reads the clock afresh.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace orvia {

namespace {
RealClock& DefaultClock() {
    static RealClock clock;
    return clock;
}
}  // namespace

std::atomic<IClock*> Time::_clock{nullptr};
IClock::SteadyTime Time::_start{};
IClock::SteadyTime Time::_last{};
double Time::_gameTime = 0.0;
float Time::_deltaTime = 0.0f;
std::uint64_t Time::_frameCount = 0;
bool Time::_paused = false;

float Time::DeltaTime() { return _deltaTime; }
double Time::GameTime() { return _gameTime; }
std::uint64_t Time::FrameCount() { return _frameCount; }
bool Time::IsPaused() { return _paused; }

double Time::RealTime() {
    return std::chrono::duration<double>(Clock().SteadyNow() - _start).count();
}

IClock& Time::Clock() {
    IClock* clock = _clock.load(std::memory_order_acquire);
    return clock ? *clock : DefaultClock();
}

void Time::SetClock(IClock* clock) {
    // Stored first, so that _start is read from the new clock; null falls back to DefaultClock.
    _clock.store(clock, std::memory_order_release);
    _start = Clock().SteadyNow();
    _last = _start;
    _gameTime = 0.0;
    _deltaTime = 0.0f;
    _frameCount = 0;
    _paused = false;
}

void Time::BeginFrame() {
    const auto now = Clock().SteadyNow();
    // Without a SetClock call before the first frame, timing starts here and that frame's delta is
    // 0.
    if (_frameCount == 0 && _last == IClock::SteadyTime{}) {
        _start = now;
        _last = now;
    }
    double delta = std::chrono::duration<double>(now - _last).count();
    // Moves on even while paused, so resuming does not count the frames spent paused.
    _last = now;
    // A stall (a breakpoint, a long load) must not make animations jump to their end at once.
    delta = std::clamp(delta, 0.0, 0.25);
    _deltaTime = _paused ? 0.0f : static_cast<float>(delta);
    _gameTime += _deltaTime;
    ++_frameCount;
}

void Time::SetPaused(bool paused) { _paused = paused; }

}  // namespace orvia
