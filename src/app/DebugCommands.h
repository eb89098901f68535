#pragma once

#include <functional>
#include <string>

namespace orvia {

// The developer commands of the debug console that belong to no screen, registered in one place
// at start (the level screen adds and removes its own, "LevelEnd" and "MarkItems"):
//   "Restart"           "Restart the application"  the scene "Loading" opens again, and the whole
//                                                  loading flow runs again (its entry cancels
//                                                  MainThreadHelper::DisposeToken)
//   "ShowAd"            "Show AD info"             the ad network's mediation debugger
//                                                  (Advertisement::Sdk())
//   "TestNotification"  "Fire test notification"   the test notification is scheduled, then the
//                                                  application quits (so that it shows outside)
//   "OnOffAd"           "Turns off or on ad"       flips Advertisement::IsEnabled
//   "Language" NAME     "Switch the language"      the texts switch to NAME ("German") in place
// The test notification belongs to a service that plugs it in with its setter; until it does,
// the command says so in the log (and still quits), as "ShowAd" does when no ad network was
// handed over. Static; main thread only.
class DebugCommands {
public:
    static constexpr const char* Restart = "Restart";
    static constexpr const char* ShowAd = "ShowAd";
    static constexpr const char* TestNotification = "TestNotification";
    static constexpr const char* OnOffAd = "OnOffAd";
    static constexpr const char* Language = "Language";
    static constexpr const char* LoadingScene = "Loading";

    // Switches the texts to the language named `name` (as the table's header spells it); false,
    // with the reason in the log, for a name that is no language or has no column.
    static bool SwitchLanguage(const std::string& name);

    // Adds the five commands to the debug console (again: replaces them).
    static void Register();
    static void Unregister();

    // Schedules the test notification (Notifications::ScheduleTestNotification); empty:
    // "TestNotification" only logs before quitting.
    static void SetTestNotification(std::function<void()> schedule);

    // Unregistered and the hook empty. For tests.
    static void Reset();
};

}  // namespace orvia
