#pragma once

#include <functional>

namespace orvia {

// The developer commands of the debug console that belong to no screen, registered in one place
// at start (the level screen adds and removes its own, "LevelEnd" and "MarkItems"):
//   "Restart"           "Restart the application"  the scene "Loading" opens again, and the whole
//                                                  loading flow runs again (its entry cancels
//                                                  MainThreadHelper::DisposeToken)
//   "ShowAd"            "Show AD info"             the ad network's mediation debugger
//   "TestNotification"  "Fire test notification"   the test notification is scheduled, then the
//                                                  application quits (so that it shows outside)
//   "OnOffAd"           "Turns off or on ad"       flips Advertisement::IsEnabled
// The mediation debugger and the test notification belong to services that plug them in with
// the setters; until they do, those two commands say so in the log (the test notification still
// quits). Static; main thread only.
class DebugCommands {
public:
    static constexpr const char* Restart = "Restart";
    static constexpr const char* ShowAd = "ShowAd";
    static constexpr const char* TestNotification = "TestNotification";
    static constexpr const char* OnOffAd = "OnOffAd";
    static constexpr const char* LoadingScene = "Loading";

    // Adds the four commands to the debug console (again: replaces them).
    static void Register();
    static void Unregister();

    // Opens the ad network's mediation debugger; empty: "ShowAd" only logs.
    static void SetMediationDebugger(std::function<void()> show);
    // Schedules the test notification (Notifications::ScheduleTestNotification); empty:
    // "TestNotification" only logs before quitting.
    static void SetTestNotification(std::function<void()> schedule);

    // Unregistered and both hooks empty. For tests.
    static void Reset();
};

}  // namespace orvia
