/*
 * Prepares everything the level screen depends on, then lets a test open it, act on it by touch or
 * by passing time, and go back to the main screen. The constructor does its steps in a fixed
 * order: pool, UI state, camera, popups, scene registrations, tutorial manager. Starts and
 * completions of flows are kept in one list of texts, so a test can compare a whole sequence at
 * once.
 */
#pragma once

// The level screen opened and left through the real scene switches, with the tutorial manager
// following them: shared by the zoom tutorial's tests and those of the analytics that observe it.

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "input/IFlow.h"
#include "input/TutorialManager.h"
#include "input/ZoomFlow.h"
#include "input/ZoomHandView.h"
#include "level/GameplayTestSupport.h"
#include "level/LevelEndPopup.h"
#include "level/LevelScreenView.h"
#include "level/NoAdsPopup.h"
#include "mainscreen/MainScreen.h"
#include "support/TouchSimulator.h"
#include "ui/LevelLoadTransition.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia::test {

inline constexpr int FramesPerSecond = 60;

// The level screen opened through the real scene switches, with the tutorial manager following
// them and a pool that holds the hand.
class ZoomTutorialFixture : public OpenedLevelFixture {
protected:
    ZoomTutorialFixture() : touches([this] { app->StepFrames(1); }, TouchSimulator::Device::Touch) {
        testing::WriteText(resources / "UI/Pool.json", R"({ "_objects": [
            { "Element": "HiddenListItem", "PrePoolCount": 0 },
            { "Element": "HiddenLevelItem", "PrePoolCount": 0 },
            { "Element": "ErrorObject", "PrePoolCount": 0 },
            { "Element": "Blocker", "PrePoolCount": 0 },
            { "Element": "LoadingBlocker", "PrePoolCount": 0 },
            { "Element": "ZoomHandView", "PrePoolCount": 0 }
        ] })");
        // The pool is static and outlives a single test, so it is reset first, then given its
        // templates, and only then initialised.
        Pool::Reset();
        LevelScreenView::RegisterPoolTemplates();
        Pool::Init();
        UIManager::ResetState();
        app->SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        PopupManager::Create({NoAdsPopup::Template(), LevelEndPopup::Template()});
        app->StepFrames(1);
        LevelScreenView::Register();
        SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
        TutorialManager::Reset();
        TutorialManager::Init();
        // Subscribed after Init, so anything raised during Init itself is not recorded.
        TutorialManager::Started().Subscribe([this](IFlow* flow) { events.push_back(Name("started", flow)); });
        TutorialManager::Completed().Subscribe([this](IFlow* flow) { events.push_back(Name("completed", flow)); });
    }

    // The two signals are static and their handlers capture this fixture, so they must be cleared
    // before it is gone.
    ~ZoomTutorialFixture() override {
        TutorialManager::Reset();
        TutorialManager::Started().Clear();
        TutorialManager::Completed().Clear();
        UIManager::ResetState();
    }

    // A null flow fails the cast too, so it is told apart second: "started zoom", "started other"
    // or "started none".
    static std::string Name(const char* what, IFlow* flow) {
        return std::string(what) + (dynamic_cast<ZoomFlow*>(flow) ? " zoom" : flow ? " other" : " none");
    }

    // Loads the level only if there is none yet, so opening again after Leave uses the same one.
    void Open() {
        if (!level) {
            LoadLevel();
        }
        UIManager::OpenScene(LevelScreenView::SceneName, std::make_shared<LevelLoadTransition>(level));
        ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
        screen = dynamic_cast<LevelScreenView*>(UIManager::OpenedScene());
        ASSERT_NE(screen, nullptr);
    }
    // Needs a successful Open first, because it uses screen unchecked.
    void Leave() {
        screen->BackPressed();
        ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
        ASSERT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
        screen = nullptr;
    }
    // Adding a half rounds to the nearest frame: 0.26 seconds give 15.6, then 16.1, cut to 16.
    void Seconds(float seconds) { app->StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }
    // Null when no flow runs or when the running one is of another kind.
    ZoomFlow* Flow() const { return dynamic_cast<ZoomFlow*>(TutorialManager::Flow()); }
    ZoomHandView* Hand() const { return Flow() ? Flow()->Hand() : nullptr; }
    // Two fingers spreading over the middle of the picture.
    void Zoom() { touches.Pinch(ScreenCenter(screen->GameContainer()), 120.0f, 300.0f, 12); }

    TouchSimulator touches;
    // Not owned; null before Open and after Leave.
    LevelScreenView* screen = nullptr;
    std::vector<std::string> events;
};

}  // namespace orvia::test
