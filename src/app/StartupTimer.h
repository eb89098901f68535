#pragma once

#include <chrono>

namespace orvia {

// Writes down how long the start took, for people and for the start-up benchmark: the first
// frame that shows "Main" (still under the fading loading indicator) and the moment its switch
// is over and the screen is uncovered, both in milliseconds since Start (the top of main). Each
// line is written once per process. Static; main thread only.
class StartupTimer {
public:
    static constexpr const char* MainDrawnLine = "[Startup] Main drawn after";
    static constexpr const char* MainUncoveredLine = "[Startup] Main uncovered after";

    static void Start();
    // Watches the scene switches; call once the main-thread helper exists.
    static void Watch();
    static void Stop();

private:
    static double ElapsedMilliseconds();
};

}  // namespace orvia
