#pragma once

#include "analytics/AnalyticsParams.h"
#include "analytics/IAnalytics.h"
#include "engine/core/Event.h"
#include "platform/AnalyticsServiceParameters.h"

#include <memory>

namespace orvia {

class IFlow;
class IMainAnalyticsService;

// The provider of the main analytics service. Events go with typed parameters (text, whole and
// fractional numbers; a bool as "True" or "False"). Besides, it follows the screens: opening the
// level screen logs the service's level start, the next switch to any other screen its level
// end, and every switch names the screen now open; and the zoom tutorial's start and end (also
// when leaving the level stops it) log tutorial begin and tutorial complete. A failing service
// call is logged and only this service misses the event.
//
// Registered third by AnalyticsHandler; it follows the view system and the tutorial from its
// creation to its destruction. Main thread.
class FirebaseProvider final : public AnalyticsCore::IAnalytics {
public:
    explicit FirebaseProvider(std::shared_ptr<IMainAnalyticsService> service);
    ~FirebaseProvider() override;
    FirebaseProvider(const FirebaseProvider&) = delete;
    FirebaseProvider& operator=(const FirebaseProvider&) = delete;

    void SetUserData() override {}
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override;
    void SendTutorialStep(std::int32_t step) override;
    void SendBufferedEvents() override {}

    // The service's own app-open event, straight to it (the start-up's hand-over to the main
    // screen sends it, not the hub).
    void LogAppOpen();

    bool IsLevelStarted() const { return _levelStarted; }

private:
    void OnSceneSwitched();
    void OnStartedTutorial(IFlow* flow);
    void OnCompletedTutorial(IFlow* flow);

    std::shared_ptr<IMainAnalyticsService> _service;
    AnalyticsCore::AnalyticsParams _params;
    AnalyticsServiceParameters _cachedParametersList;
    bool _levelStarted = false;
    SubscriptionId _sceneSwitched = 0;
    SubscriptionId _tutorialStarted = 0;
    SubscriptionId _tutorialCompleted = 0;
};

}  // namespace orvia
