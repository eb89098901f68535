/*
 * Feeds the main analytics service from two sides: events handed over by the hub, and screen and
 * tutorial notifications it subscribes to itself. The flag _levelStarted links one screen switch
 * to the next, so that a level end is logged only after a level start. Each service call sits in
 * its own handler's try block, which keeps exceptions away from the hub and the notifying code.
 */
#include "analytics/FirebaseProvider.h"

#include "analytics/ServiceParameters.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "input/TutorialManager.h"
#include "input/ZoomFlow.h"
#include "level/LevelScreenView.h"
#include "platform/IMainAnalyticsService.h"
#include "ui/UIManager.h"

#include <exception>
#include <string>

namespace orvia {

namespace {

constexpr const char* LogTag = "[FirebaseProvider]";

}  // namespace

FirebaseProvider::FirebaseProvider(std::shared_ptr<IMainAnalyticsService> service) : _service(std::move(service)) {
    _sceneSwitched = UIManager::SceneSwitched().Subscribe([this] { OnSceneSwitched(); });
    _tutorialStarted = TutorialManager::Started().Subscribe([this](IFlow* flow) { OnStartedTutorial(flow); });
    _tutorialCompleted = TutorialManager::Completed().Subscribe([this](IFlow* flow) { OnCompletedTutorial(flow); });
}

// The callbacks capture this, so they must be removed before the object goes.
FirebaseProvider::~FirebaseProvider() {
    UIManager::SceneSwitched().Unsubscribe(_sceneSwitched);
    TutorialManager::Started().Unsubscribe(_tutorialStarted);
    TutorialManager::Completed().Unsubscribe(_tutorialCompleted);
}

void FirebaseProvider::SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) {
    try {
        if (param.IsEmpty()) {
            _service->LogEvent(eventName);
            return;
        }
        // Asks for the text form of bools, which the other providers here do not.
        _cachedParametersList = AnalyticsCore::ToServiceParameters(param, AnalyticsCore::BoolForm::Text);
        _service->LogEvent(eventName, _cachedParametersList);
    } catch (const std::exception& error) {
        Log::Error("{} {}", LogTag, error.what());
    }
}

void FirebaseProvider::SendTutorialStep(std::int32_t step) {
    // Add would throw on the "step" left by the previous call.
    _params.Clear();
    _params.Add("step", step);
    SendCustomEvent("tutorial", _params);
}

void FirebaseProvider::LogAppOpen() {
    try {
        _service->LogAppOpen();
    } catch (const std::exception& error) {
        Log::Error("{} {}", LogTag, error.what());
    }
}

// Going from the level screen to a menu and on to another menu logs a start, then an end, then
// neither; the screen name is sent all three times. The flag changes only after the service call
// returns, so if LogLevelEnd throws, the next switch to a non-level screen tries it again.
void FirebaseProvider::OnSceneSwitched() {
    try {
        if (dynamic_cast<LevelScreenView*>(UIManager::OpenedScene())) {
            _service->LogLevelStart();
            _levelStarted = true;
        } else if (_levelStarted) {
            _service->LogLevelEnd();
            _levelStarted = false;
        }
        const std::string screen = SceneManager::ActiveSceneName();
        _service->SetCurrentScreen(screen, screen);
    } catch (const std::exception& error) {
        Log::Error("{} {}", LogTag, error.what());
    }
}

// Only the zoom flow counts as the tutorial here; the cast also yields null for a null flow, which
// is ignored.
void FirebaseProvider::OnStartedTutorial(IFlow* flow) {
    if (!dynamic_cast<ZoomFlow*>(flow)) {
        return;
    }
    try {
        _service->LogTutorialBegin();
    } catch (const std::exception& error) {
        Log::Error("{} {}", LogTag, error.what());
    }
}

void FirebaseProvider::OnCompletedTutorial(IFlow* flow) {
    if (!dynamic_cast<ZoomFlow*>(flow)) {
        return;
    }
    try {
        _service->LogTutorialComplete();
    } catch (const std::exception& error) {
        Log::Error("{} {}", LogTag, error.what());
    }
}

}  // namespace orvia
