#include "app/GameScenes.h"

#include "app/ExitPopup.h"
#include "app/LoadingScene.h"
#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "app/SplashScene.h"
#include "app/StartScreens.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "mainscreen/MainScreen.h"
#if __has_include("services/GDPRPopup.h")
#include "services/GDPRPopup.h"
#define ORVIA_HAS_GDPR 1
#endif
#include "ui/PopupManager.h"

namespace orvia {

void GameScenes::BuildSplash(Node& root) {
    StartScreens::BuildSplash(root);
    // Made with the first scene; it moves to the persistent root and lives for the process.
    if (!PopupManager::Instance()) {
        PopupManager::Create({
#ifdef ORVIA_HAS_GDPR
            GDPRPopup::Template(),
#endif
            NoInternetPopup::Template(), ServerErrorPopup::Template(), ExitPopup::Template()});
    }
    root.CreateChild("SplashScene")->AddComponent<SplashScene>();
}

void GameScenes::BuildLoading(Node& root) {
    StartScreens::BuildLoading(root);
    root.CreateChild("LoadingScene")->AddComponent<LoadingScene>();
}

void GameScenes::Register() {
    SceneManager::Register(FirstScene, &GameScenes::BuildSplash);
    SceneManager::Register(LoadingScene::SceneName, &GameScenes::BuildLoading);
    SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
}

}  // namespace orvia
