#pragma once

#include "tasks/MainThreadHelper.h"

#include <chrono>
#include <functional>

namespace orvia {

// Runs an action once, later, on the main thread: after some game time or some frames (as a
// routine of MainThreadHelper, so it survives scene loads and can be stopped through its
// handle), or after a wall-clock delay from any thread. An action that throws is logged.
// Run, SkipFrames and Stop on the main thread; RunAsync from any thread.
class DelayCall {
public:
    // After `delay` seconds of game time (which stops while the application is paused); a delay
    // of zero or less means the next frame. A null action makes a call that does nothing.
    static RoutineHandle Run(float delay, std::function<void()> action);
    // After `frames` frames; with zero or less, at once (during this call, returning no handle).
    static RoutineHandle SkipFrames(int frames, std::function<void()> action);
    // Nothing for an empty handle or a call that has already run.
    static void Stop(const RoutineHandle& handle);
    // Waits `delay` on the clock off the main thread, then runs `action` on the main thread.
    // Cannot be stopped.
    static void RunAsync(std::chrono::nanoseconds delay, std::function<void()> action);
};

}  // namespace orvia
