/*
 * Builds the analytics services, hands the providers to the hub and turns focus and pause
 * notifications into session pauses and resumes. Init subscribes first, then starts the collector
 * client and registers the providers. From then on both kinds of notification meet in OnMinimized,
 * where the shared flag _isSessionPaused filters out repeats before the sessions are called. Reset
 * undoes the handler's own state, after which Init can run again.
 */
#include "analytics/AnalyticsHandler.h"

#include "analytics/Analytics.h"
#include "analytics/AppMetricProvider.h"
#include "analytics/FacebookProvider.h"
#include "analytics/FirebaseProvider.h"
#include "analytics/JsonLinesAnalyticsProvider.h"
#include "analytics/TenjinAnalytics.h"
#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "platform/AnalyticsCollectorClient.h"
#include "platform/CollectorAppEventsService.h"
#include "platform/CollectorAttributionService.h"
#include "platform/CollectorMainAnalyticsService.h"
#include "platform/CollectorSessionService.h"
#include "tasks/MainThreadHelper.h"

#include <utility>

namespace orvia {

bool AnalyticsHandler::_isInitialized = false;
bool AnalyticsHandler::_isSessionPaused = false;
std::vector<std::shared_ptr<AnalyticsCore::IAnalyticsSession>> AnalyticsHandler::_sessions;
std::shared_ptr<AnalyticsCollectorClient> AnalyticsHandler::_collector;
SubscriptionId AnalyticsHandler::_focusSubscription = 0;
SubscriptionId AnalyticsHandler::_pauseSubscription = 0;
SubscriptionId AnalyticsHandler::_quitSubscription = 0;

AnalyticsHandler::Services AnalyticsHandler::DefaultServices() {
    Services services;
    services.collector =
        std::make_shared<AnalyticsCollectorClient>(Paths::DataDir(), GameSettings::AnalyticsCollectorUrl());
    // Held in a local because it goes into two lists: the hub's provider and the session paused
    // later must be the same object.
    auto appMetric = std::make_shared<AppMetricProvider>(std::make_shared<CollectorSessionService>(services.collector));
    services.providers.push_back(appMetric);
    services.providers.push_back(
        std::make_shared<FacebookProvider>(std::make_shared<CollectorAppEventsService>(services.collector)));
    services.providers.push_back(
        std::make_shared<FirebaseProvider>(std::make_shared<CollectorMainAnalyticsService>(services.collector)));
    auto journal = std::make_shared<JsonLinesAnalyticsProvider>(Paths::DataDir() / JsonLinesAnalyticsProvider::FileName);
    services.providers.push_back(journal);
    services.sessions = {appMetric, journal};
    // Set here and not in Init, so passing other Services to Init leaves TenjinAnalytics as it
    // was; Reset clears it in either case.
    TenjinAnalytics::SetService(std::make_shared<CollectorAttributionService>(services.collector));
    return services;
}

void AnalyticsHandler::Init() {
    if (_isInitialized) {
        Log::Warning("[Analytics] The analytics handler is already initialised");
        return;
    }
    Init(DefaultServices());
}

void AnalyticsHandler::Init(Services services) {
    if (_isInitialized) {
        Log::Warning("[Analytics] The analytics handler is already initialised");
        return;
    }
    // Raised before the steps below, so an Init call made from within one of them stops at the
    // check above.
    _isInitialized = true;
    _isSessionPaused = false;
    _focusSubscription = MainThreadHelper::ApplicationFocusChanged().Subscribe(OnMinimized);
    // The pause flag means the opposite of the focus flag: paused is "has no focus".
    _pauseSubscription =
        MainThreadHelper::ApplicationPauseStatusChanged().Subscribe([](bool paused) { OnMinimized(!paused); });
    _quitSubscription = MainThreadHelper::ApplicationQuit().Subscribe(OnQuit);
    _sessions = std::move(services.sessions);
    _collector = std::move(services.collector);
    if (_collector) {
        _collector->Start();
    }
    for (auto& provider : services.providers) {
        AnalyticsCore::Analytics::RegisterProvider(std::move(provider));
    }
}

bool AnalyticsHandler::IsInitialized() { return _isInitialized; }

// Works on one flag, so the latest notification decides. Losing focus gives pause = true against a
// false flag and pauses the sessions; a pause notification right after also arrives as hasFocus =
// false, matches the flag and ends at the early return.
void AnalyticsHandler::OnMinimized(bool hasFocus) {
    const bool pause = !hasFocus;
    if (pause == _isSessionPaused) {
        return;
    }
    _isSessionPaused = pause;
    for (const auto& session : _sessions) {
        if (pause) {
            session->PauseSession();
        } else {
            session->ResumeSession();
        }
    }
}

void AnalyticsHandler::OnQuit() {}

AnalyticsCollectorClient* AnalyticsHandler::Collector() { return _collector.get(); }

bool AnalyticsHandler::IsSessionPaused() { return _isSessionPaused; }

// Each id goes back to 0, its value before Init. The collector is stopped explicitly because
// dropping this reference need not destroy it: the services built over it may share ownership.
void AnalyticsHandler::Reset() {
    MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(_focusSubscription, 0));
    MainThreadHelper::ApplicationPauseStatusChanged().Unsubscribe(std::exchange(_pauseSubscription, 0));
    MainThreadHelper::ApplicationQuit().Unsubscribe(std::exchange(_quitSubscription, 0));
    _sessions.clear();
    if (_collector) {
        _collector->Stop();
    }
    _collector.reset();
    TenjinAnalytics::SetService(nullptr);
    _isInitialized = false;
    _isSessionPaused = false;
}

}  // namespace orvia
