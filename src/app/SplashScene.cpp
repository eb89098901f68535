/*
 * Starts the services and then moves on to the loading scene, even when a service throws a
 * standard exception. OnLoaded launches RunSplash without waiting for it; RunSplash awaits
 * InitServices, which checks the analytics dependencies first and starts the rest one after
 * another.
 */
#include "app/SplashScene.h"

#include "ads/Advertisement.h"
#include "app/AnalyticsSdk.h"
#include "engine/runtime/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "input/TutorialManager.h"
#include "localization/Texts.h"
#include "save/DataStorage.h"
#include "services/SoundManager.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"
#include "ui/Pool.h"
#include "ui/Vibration.h"

#include <exception>

namespace orvia {

void SplashScene::OnLoaded() {
    MainThreadHelper::ResetApp();
    TasksUtils::AvoidUnobserved(RunSplash());
}

Task<> SplashScene::InitServices() {
    if (Application* application = Application::Instance()) {
        application->SetTargetFrameRate(TargetFrameRate);
    }
    Task<bool> dependencies = AnalyticsSdk::CheckAndFixDependenciesAsync();
    _isFirebaseInited = co_await dependencies;
    // An unsuccessful check is only logged: the other services start all the same, and the flag
    // keeps the outcome.
    if (!_isFirebaseInited) {
        Log::Warning("[SplashScene] The analytics service's dependencies are not available");
    }
    Pool::Init();
    Localization::Texts::Rebuild();
    Advertisement::Init();
    DataStorage::Init();
    SoundManager::Init(SoundManager::GameMusicVolumeModifier, SoundManager::GameSoundVolumeModifier);
    TutorialManager::Init();
    SoundManager::StartBackgroundMusic();
    SoundManager::BindSettings([](bool isEnabled) { Vibration::SetIsEnabled(isEnabled); });
}

Task<> SplashScene::RunSplash() {
    try {
        Task<> services = InitServices();
        co_await services;
    } catch (const std::exception& error) {
        // An exception skips the services that come after the one that threw, but the switch to
        // the loading scene below still happens.
        Log::Error("[SplashScene] {}", error.what());
    }
    co_await NextFrame();
    SceneManager::LoadSceneAsync(LoadingSceneName);
}

}  // namespace orvia
