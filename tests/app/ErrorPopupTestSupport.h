#pragma once

// A popup manager holding the loading flows' two error dialogs over an empty scene, with a mouse
// to tap them, for the tests of NoInternetPopup and ServerErrorPopup.

#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/IResultSender.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia::testing {

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
inline constexpr int PopupAnimationFrames = 19;
// The backdrop's 0.5 s fade.
inline constexpr int BackdropFadeFrames = 31;

class ErrorPopupTest : public ::testing::Test {
protected:
    ErrorPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        Node* cameraNode = app.SceneRoot()->CreateChild("Main Camera");
        cameraNode->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        manager = PopupManager::Create({NoInternetPopup::Template(), ServerErrorPopup::Template()});
        app.StepFrames(1);
    }

    ~ErrorPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Localization::Texts::SetLanguage(SystemLanguage::English);
    }

    // Opens the popup as the loading flows do and asks for its answer at once.
    template <typename T>
    Task<bool> OpenAndWait() {
        auto* sender = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<T>(true));
        EXPECT_NE(sender, nullptr);
        return sender ? sender->WaitForResult() : Task<bool>::FromResult(false);
    }

    // Where the centre of a node is on screen.
    Vec2 ScreenCenter(const std::string& path) const {
        const Node* node = app.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }

    void Tap(const std::string& path) { touches.Tap(ScreenCenter(path)); }
    // A point on the backdrop, well away from the panel.
    void TapBackdrop() { touches.Tap({20.0f, 20.0f}); }

    std::string TextAt(const std::string& path) const {
        const Text* text = app.Find<Text>(path);
        EXPECT_NE(text, nullptr) << path;
        return text ? text->GetText() : std::string();
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
};

}  // namespace orvia::testing
