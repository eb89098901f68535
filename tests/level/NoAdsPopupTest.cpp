/*
 * Opens the no-video popup inside a test application, checks its English and German texts, and
 * closes it by its button and by its backdrop. The fixture resets the static UI and language state
 * and creates a popup manager from the popup's own template. Each test then opens the popup, steps
 * frames until the animation is over and reads labels by their scene path.
 */
#include "level/NoAdsPopup.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;

class NoAdsPopupTest : public ::testing::Test {
protected:
    // The language, UIManager and Pool are static and outlive a test, so they are put into a known
    // state before the popup manager is created.
    NoAdsPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({NoAdsPopup::Template()});
        app.StepFrames(1);
    }

    // This body runs before the members are destroyed, so the application still exists while the
    // pool is reset.
    ~NoAdsPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    // A missing node gives an empty string, so a wrong path fails the text comparison instead of
    // dereferencing null.
    std::string TextAt(const std::string& path) const {
        const Text* text = app.Find<Text>(path);
        return text ? text->GetText() : std::string();
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
};

TEST_F(NoAdsPopupTest, ItTellsThereIsNoVideoAndOkOrTheBackdropCloseIt) {
    struct Case {
        const char* name;
        bool tapsOk;
    };
    // Both cases share one application, so the second round also proves that the popup opens again
    // after being closed.
    for (const Case& c : {Case{"OK", true}, Case{"backdrop", false}}) {
        SCOPED_TRACE(c.name);
        IViewFlow* flow = PopupManager::Open<NoAdsPopup>(false);
        ASSERT_NE(flow, nullptr);
        // The task is taken before the tap, so the same task can be asked afterwards whether the
        // close went through.
        const Task<> closed = flow->WaitForClose();
        app.StepFrames(AnimationFrames);
        EXPECT_EQ(TextAt("PopupManager/NoAdsPopup/Frame/Title"), "No video right now");
        EXPECT_EQ(TextAt("PopupManager/NoAdsPopup/Frame/Message"), Texts::Message_NoAds());
        EXPECT_EQ(TextAt("PopupManager/NoAdsPopup/Frame/Buttons/Primary/Label"), "OK");

        if (c.tapsOk) {
            const Node* ok = app.Find("PopupManager/NoAdsPopup/Frame/Buttons/Primary");
            ASSERT_NE(ok, nullptr);
            touches.Tap(Canvas::LocalToScreen(*ok, ok->LocalRect().Center()));
        } else {
            touches.Tap({10.0f, 10.0f});
        }
        // 19 + 1 = 20 frames: the closing animation, and one more before the result is read.
        app.StepFrames(AnimationFrames + 1);
        EXPECT_TRUE(closed.IsCompleted());
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    }
}

TEST_F(NoAdsPopupTest, ItSpeaksTheLanguageOfTheMomentItOpens) {
    Texts::SetLanguage(SystemLanguage::German);
    PopupManager::Open<NoAdsPopup>(false);
    app.StepFrames(AnimationFrames);
    // The expected text names its language explicitly, so it does not depend on the current one.
    EXPECT_EQ(TextAt("PopupManager/NoAdsPopup/Frame/Title"), Texts::Get("Error_NoAd", SystemLanguage::German));
    EXPECT_EQ(TextAt("PopupManager/NoAdsPopup/Frame/Message"), Texts::Get("Message_NoAds", SystemLanguage::German));
    Texts::SetLanguage(SystemLanguage::English);
}

}  // namespace
}  // namespace orvia
