#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Event.h"

#include <chrono>

namespace orvia {

// Brings a game that has been left in the background for a day back through the loading flow,
// so that a long-lived process picks up the content published since: when the application
// regains focus 24 hours or more (by the device's clock) after the loading flow last started, it
// re-enters "Loading" (with the default transition the loading flow installed). The start hook
// records the process start; the loading scene's entry records every later start. Static; main
// thread only.
class AppObserver {
public:
    static constexpr std::chrono::hours ReloadAfter{24};

    // The start hook: records now and listens to MainThreadHelper's focus event.
    static void StartHook();
    // The loading scene's entry: records now.
    static void Init();
    static void OnFocusChanged(bool isActive);

    static IClock::WallTime AppStartTime() { return _appStartTime; }
    // Stops listening (tests, exit).
    static void Reset();

private:
    static IClock::WallTime _appStartTime;
    static SubscriptionId _focusSubscription;
};

}  // namespace orvia
