#pragma once

#include "engine/core/Clock.h"

#include <atomic>
#include <cstdint>

namespace orvia {

// Frame time as the game sees it, advanced once per frame by the application's frame loop.
// Game time stops while the application is paused; the clock behind it is injected (a real one
// in the game, a fake one in tests). Read on the main thread; Clock() from any thread.
class Time {
public:
    // Seconds since the previous frame (game time; zero while paused).
    static float DeltaTime();
    // Seconds of game time since the first frame.
    static double GameTime();
    // Seconds since start-up on the steady clock, paused or not.
    static double RealTime();
    static std::uint64_t FrameCount();
    static bool IsPaused();

    static IClock& Clock();
    // Installs the clock (the application keeps it alive) and restarts the counters.
    static void SetClock(IClock* clock);

    // Called by the frame loop at the start of each frame.
    static void BeginFrame();
    static void SetPaused(bool paused);

private:
    // Read by the timer thread while it waits, so it is swapped atomically.
    static std::atomic<IClock*> _clock;
    static IClock::SteadyTime _start;
    static IClock::SteadyTime _last;
    static double _gameTime;
    static float _deltaTime;
    static std::uint64_t _frameCount;
    static bool _paused;
};

}  // namespace orvia
