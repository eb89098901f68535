#pragma once

// A fixture for the back action and the exit popup: the popup manager with the demonstration
// popups and the exit popup, over a scene whose ViewScene counts its back presses, with the
// back action following the frames.

#include "app/BackManager.h"
#include "app/ExitPopup.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/PopupTestSupport.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"
#include "ui/ViewScene.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <vector>

namespace orvia::test {

class CountingScene final : public ViewScene {
public:
    int BackPresses() const { return _backPresses; }
    void BackPressed() override { ++_backPresses; }

private:
    int _backPresses = 0;
};

class BackTest : public ::testing::Test {
protected:
    BackTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        std::vector<VariableViews<View>> popups = DemoPopups();
        popups.push_back(ExitPopup::Template());
        manager = PopupManager::Create(std::move(popups));
        scene = AddScene(*app.SceneRoot());
        BackManager::Init();
        app.StepFrames(1);
    }

    ~BackTest() override {
        BackManager::Reset();
        Pool::Reset();
        UIManager::ResetState();
    }

    // A camera and a counting scene entry, as a scene builder adds them.
    static CountingScene* AddScene(Node& root) {
        root.CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        return root.CreateChild("Scene")->AddComponent<CountingScene>();
    }

    // The back key goes down in one frame and up in the next.
    void Back(SDL_Keycode key = SDLK_ESCAPE) {
        touches.KeyDown(key);
        app.StepFrames(1);
        touches.KeyUp(key);
        app.StepFrames(1);
    }

    // Where the centre of the node at `path` is on screen.
    Vec2 ScreenCenterOf(const char* path) const {
        const Node* node = app.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }

    template <typename T>
    T* Get() const {
        return manager->GetView<T>();
    }

    // Opens a popup and lets its animation finish.
    template <typename T>
    void OpenAndSettle(bool closeLast) {
        PopupManager::Open<T>(closeLast);
        app.StepFrames(AnimationFrames);
        ASSERT_FALSE(PopupManager::IsBlocked());
    }

    TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    CountingScene* scene = nullptr;
};

}  // namespace orvia::test
