/*
 * Ties scene names to builder functions that fill a scene's root node. The splash and loading
 * builders lay down the shared start screens, then attach their scene component to a new child.
 * The main and level scenes bring their own builders.
 */
#include "app/GameScenes.h"

#include "app/GamePopups.h"
#include "app/LoadingScene.h"
#include "app/SplashScene.h"
#include "app/StartScreens.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "level/LevelScreenView.h"
#include "mainscreen/CategoryRoulette.h"
#include "mainscreen/MainScreen.h"
#include "services/CrossPromoPopup.h"
#include "ui/PopupManager.h"

namespace orvia {

void GameScenes::BuildSplash(Node& root) {
    StartScreens::Build(root);
    // Made with the first scene; it moves to the persistent root and lives for the process.
    if (!PopupManager::Instance()) {
        PopupManager::Create(GamePopups::Templates());
    }
    // Added after the manager check, so the popup templates are already handed over when the
    // SplashScene component is created.
    root.CreateChild("SplashScene")->AddComponent<SplashScene>();
}

void GameScenes::BuildLoading(Node& root) {
    StartScreens::Build(root);
    root.CreateChild("LoadingScene")->AddComponent<LoadingScene>();
}

void GameScenes::Register() {
    SceneManager::Register(FirstScene, &GameScenes::BuildSplash);
    SceneManager::Register(LoadingScene::SceneName, &GameScenes::BuildLoading);
    SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
    LevelScreenView::Register();
    RegisterPoolTemplates();
}

void GameScenes::RegisterPoolTemplates() {
    LevelScreenView::RegisterPoolTemplates();
    CategoryRoulette::RegisterTemplates();
    MainScreen::RegisterPoolTemplates();
    CrossPromoPopup::RegisterPoolTemplates();
}

}  // namespace orvia
