#pragma once

#include "analytics/IAnalytics.h"
#include "analytics/IAnalyticsSession.h"
#include "engine/core/Event.h"

#include <memory>
#include <vector>

namespace orvia {

// The analytics start hook: registers the analytics services with the hub, in their fixed order,
// and keeps the session of the session-tracking service in step with the application, paused
// while the game is in the background and resumed when it returns.
//
// The application's start-up calls Init once, right after MainThreadHelper::Init and before the
// first scene loads; no game code calls it. Focus and pause notifications both drive the session
// (losing focus or being paused pauses it; regaining focus or being unpaused resumes it), and a
// notification that does not change the session's state is not passed on, so the service sees
// strictly alternating pauses and resumes.
//
// Static; main thread only.
class AnalyticsHandler {
public:
    // What Init registers: the providers in hub order, and the service whose session follows the
    // application (may be null; it is usually one of the providers).
    struct Services {
        std::vector<std::shared_ptr<AnalyticsCore::IAnalytics>> providers;
        std::shared_ptr<AnalyticsCore::IAnalyticsSession> session;
    };

    // The desktop services: a JsonLinesAnalyticsProvider writing "analytics.jsonl" in the data
    // folder, which also records the session.
    // FIXME: the outside services' providers (AppMetricProvider, FacebookProvider,
    // FirebaseProvider, in that order, the first one tracking the session) take its place once
    // their platform services exist; the JSON-lines file stays as the desktop build's service.
    static Services DefaultServices();

    // Subscribes to MainThreadHelper's focus, pause and quit notifications, then registers the
    // default services. A second call is logged and ignored.
    static void Init();
    static void Init(Services services);
    static bool IsInitialized();

    // True resumes the session, false pauses it (unless it already is in that state).
    static void OnMinimized(bool hasFocus);
    // Nothing to do: the providers write or send as they go.
    static void OnQuit();

    static bool IsSessionPaused();

    // Unsubscribes and forgets the session, as before Init. The hub keeps its providers (see
    // Analytics::Reset). For tests.
    static void Reset();

private:
    static bool _isInitialized;
    static bool _isSessionPaused;
    static std::shared_ptr<AnalyticsCore::IAnalyticsSession> _session;
    // Plain ids: MainThreadHelper's events may be gone by the time statics are destroyed.
    static SubscriptionId _focusSubscription;
    static SubscriptionId _pauseSubscription;
    static SubscriptionId _quitSubscription;
};

}  // namespace orvia
