#pragma once

#include "tasks/Task.h"

#include <functional>

namespace orvia {

// What the start-up sequence asks of the analytics and remote-config service itself rather than
// of the analytics hub: whether its platform dependencies are there (the loading flow fetches
// remote settings only when they are), its predefined app-open event, and the social network's
// app activation. On the desktop the remote settings are a document on the content server, which
// needs nothing of the platform. The app-open event goes to the main analytics service through
// its provider (FirebaseProvider). The check can be replaced (tests, a build without the
// service). Static; main thread only.
class AnalyticsSdk {
public:

    using DependencyCheck = std::function<Task<bool>()>;

    // True when the service's dependencies are available.
    static Task<bool> CheckAndFixDependenciesAsync();
    static void SetDependencyCheck(DependencyCheck check);

    // The main analytics service's own app-open event, straight to it (not through the hub).
    static void LogAppOpen();
    // Whether the social network's SDK is up; no such SDK is linked on the desktop.
    static bool IsSocialSdkInitialized();
    static void ActivateSocialApp();

    static void Reset();
};

}  // namespace orvia
