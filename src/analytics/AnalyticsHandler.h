#pragma once

#include "analytics/IAnalytics.h"
#include "analytics/IAnalyticsSession.h"
#include "engine/core/Event.h"

#include <memory>
#include <vector>

namespace orvia {

class AnalyticsCollectorClient;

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
    // What Init registers: the providers in hub order, the services whose session follows the
    // application (usually providers too), and the collector client the desktop services send
    // through (null for none), which Init starts.
    struct Services {
        std::vector<std::shared_ptr<AnalyticsCore::IAnalytics>> providers;
        std::vector<std::shared_ptr<AnalyticsCore::IAnalyticsSession>> sessions;
        std::shared_ptr<AnalyticsCollectorClient> collector;
    };

    // The game's services: AppMetricProvider (which tracks the session), FacebookProvider and
    // FirebaseProvider, in that order, over the desktop services, which queue their records for
    // the collector at the setting "analytics_collector_url" (none: nothing is queued); then the
    // local journal "analytics.jsonl" in the data folder (JsonLinesAnalyticsProvider), which
    // records what the game reported and the session. The attribution service goes to
    // TenjinAnalytics.
    static Services DefaultServices();
    // The collector client of the registered services, or null.
    static AnalyticsCollectorClient* Collector();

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

    // Unsubscribes, stops the collector client and forgets the sessions, as before Init. The hub keeps its providers (see
    // Analytics::Reset). For tests.
    static void Reset();

private:
    static bool _isInitialized;
    static bool _isSessionPaused;
    static std::vector<std::shared_ptr<AnalyticsCore::IAnalyticsSession>> _sessions;
    static std::shared_ptr<AnalyticsCollectorClient> _collector;
    // Plain ids: MainThreadHelper's events may be gone by the time statics are destroyed.
    static SubscriptionId _focusSubscription;
    static SubscriptionId _pauseSubscription;
    static SubscriptionId _quitSubscription;
};

}  // namespace orvia
