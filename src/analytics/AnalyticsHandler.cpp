#include "analytics/AnalyticsHandler.h"

#include "analytics/Analytics.h"
#include "analytics/JsonLinesAnalyticsProvider.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "tasks/MainThreadHelper.h"

#include <utility>

namespace orvia {

bool AnalyticsHandler::_isInitialized = false;
bool AnalyticsHandler::_isSessionPaused = false;
std::shared_ptr<AnalyticsCore::IAnalyticsSession> AnalyticsHandler::_session;
SubscriptionId AnalyticsHandler::_focusSubscription = 0;
SubscriptionId AnalyticsHandler::_pauseSubscription = 0;
SubscriptionId AnalyticsHandler::_quitSubscription = 0;

AnalyticsHandler::Services AnalyticsHandler::DefaultServices() {
    auto jsonLines = std::make_shared<JsonLinesAnalyticsProvider>(Paths::DataDir() /
                                                                  JsonLinesAnalyticsProvider::FileName);
    Services services;
    services.providers.push_back(jsonLines);
    services.session = jsonLines;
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
    _isInitialized = true;
    _isSessionPaused = false;
    _focusSubscription = MainThreadHelper::ApplicationFocusChanged().Subscribe(OnMinimized);
    // The pause flag means the opposite of the focus flag: paused is "has no focus".
    _pauseSubscription =
        MainThreadHelper::ApplicationPauseStatusChanged().Subscribe([](bool paused) { OnMinimized(!paused); });
    _quitSubscription = MainThreadHelper::ApplicationQuit().Subscribe(OnQuit);
    _session = std::move(services.session);
    for (auto& provider : services.providers) {
        AnalyticsCore::Analytics::RegisterProvider(std::move(provider));
    }
}

bool AnalyticsHandler::IsInitialized() { return _isInitialized; }

void AnalyticsHandler::OnMinimized(bool hasFocus) {
    const bool pause = !hasFocus;
    if (pause == _isSessionPaused) {
        return;
    }
    _isSessionPaused = pause;
    if (!_session) {
        return;
    }
    if (pause) {
        _session->PauseSession();
    } else {
        _session->ResumeSession();
    }
}

void AnalyticsHandler::OnQuit() {}

bool AnalyticsHandler::IsSessionPaused() { return _isSessionPaused; }

void AnalyticsHandler::Reset() {
    MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(_focusSubscription, 0));
    MainThreadHelper::ApplicationPauseStatusChanged().Unsubscribe(std::exchange(_pauseSubscription, 0));
    MainThreadHelper::ApplicationQuit().Unsubscribe(std::exchange(_quitSubscription, 0));
    _session.reset();
    _isInitialized = false;
    _isSessionPaused = false;
}

}  // namespace orvia
