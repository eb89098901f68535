#include "services/DesktopStoreReview.h"

#include "app/GameSettings.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Text.h"
#include "services/NativeDialogPopup.h"
#include "services/NativeUIManager.h"
#include "services/ReviewPopup.h"
#include "support/FakeUrlOpener.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;

// The desktop review with its dialog over an empty scene, the browser a fake.
class DesktopStoreReviewTest : public ::testing::Test {
protected:
    // Saved overrides, UI state and pool are cleared before the popup manager is created, so
    // nothing from an earlier test shows up among its popups.
    DesktopStoreReviewTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        GameSettings::Reset();
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        PopupManager::Create({ReviewPopup::Template(), NativeDialogPopup::Template()});
        app.StepFrames(1);
    }

    ~DesktopStoreReviewTest() override {
        NativeUIManager::Reset();
        Pool::Reset();
        UIManager::ResetState();
        GameSettings::Reset();
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
        // Runs 20 frames, one more than the animation needs, so a popup closed by the tap is gone
        // when the helper returns.
        app.StepFrames(AnimationFrames + 1);
    }

    // Requests and launches the review, answering the dialog with a tap on `button`.
    ReviewErrorCode Review(const std::string& button) {
        // The request has to complete without a single frame being stepped; only the launch waits
        // for the player.
        Task<ReviewRequest> requesting = review.RequestReviewFlow();
        EXPECT_TRUE(requesting.IsCompleted());
        const ReviewRequest request = requesting.Result();
        // A failed request ends the flow here with its own code, before any dialog is looked for.
        if (request.error != ReviewErrorCode::NoError) {
            return request.error;
        }
        Task<ReviewErrorCode> launching = review.LaunchReviewFlow(request.info);
        app.StepFrames(AnimationFrames);
        EXPECT_NE(app.Find("PopupManager/ReviewPopup"), nullptr);
        Tap("PopupManager/ReviewPopup/Frame/Buttons/" + button);
        EXPECT_TRUE(launching.IsCompleted());
        // An unfinished launch has no result to read yet. The expectation above has already failed
        // by then, so this code only lets the helper return.
        return launching.IsCompleted() ? launching.Result() : ReviewErrorCode::ErrorLaunchingFlow;
    }

    test::FakeUrlOpener::Scope browser;
    test::TestApplication app;
    TouchSimulator touches;
    DesktopStoreReview review;
};

TEST_F(DesktopStoreReviewTest, RateNowOpensTheStorePageAndNotNowJustCloses) {
    EXPECT_EQ(Review("Primary"), ReviewErrorCode::NoError);
    EXPECT_EQ(*browser.opened, std::vector<std::string>{GameSettings::StoreUrl()});
    // Both runs share the fixture's browser, so the page opened by the first must not count
    // against the second.
    browser.opened->clear();
    EXPECT_EQ(Review("Secondary"), ReviewErrorCode::NoError);
    EXPECT_TRUE(browser.opened->empty());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(DesktopStoreReviewTest, TheOutcomesMapToTheStoresCodes) {
    {
        // For this block a browser that refuses every page takes over, so the same tap on the
        // primary button ends in an error.
        test::FakeUrlOpener::Scope refusing(false);
        EXPECT_EQ(Review("Primary"), ReviewErrorCode::ErrorLaunchingFlow) << "the device would not open the page";
    }
    ASSERT_TRUE(GameSettings::Override(GameSettings::StoreUrlKey, ""));
    EXPECT_EQ(Review("Primary"), ReviewErrorCode::PlayStoreNotFound);
    // An old request, or one whose dialog is gone, cannot be launched.
    Task<ReviewErrorCode> stale = review.LaunchReviewFlow(ReviewInfo{});
    // The result is read without stepping a frame: a request that cannot be launched fails at once
    // and shows no dialog.
    EXPECT_EQ(stale.Result(), ReviewErrorCode::ErrorLaunchingFlow);
}

TEST_F(DesktopStoreReviewTest, TheAlertShowsTheCallersTextsWithOneOkButton) {
    ASSERT_TRUE(NativeUIManager::ShowDialog("Title here", "A message"));
    // Lets the opening animation finish, so that the button is in its final place when it is
    // tapped.
    app.StepFrames(AnimationFrames);
    const Text* title = app.Find<Text>("PopupManager/NativeDialogPopup/Frame/Title");
    const Text* ok = app.Find<Text>("PopupManager/NativeDialogPopup/Frame/Buttons/Primary/Label");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(title->GetText(), "Title here");
    EXPECT_EQ(ok->GetText(), "ok");
    EXPECT_EQ(app.Find("PopupManager/NativeDialogPopup/Frame/Buttons/Secondary"), nullptr);
    Tap("PopupManager/NativeDialogPopup/Frame/Buttons/Primary");
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

}  // namespace
}  // namespace orvia
