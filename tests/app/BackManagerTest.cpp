/*
 * Sends back-key presses through simulated input into a running application and checks who gets
 * each one: the top popup, the scene or nobody. The fixture's Back() spends two frames per press,
 * and the tests step further frames to let animations and scene switches go on. Where a press
 * landed is read from PopupManager::TopPopup() and from the counter in CountingScene.
 */
#include "app/BackManager.h"

#include "app/BackTestSupport.h"
#include "engine/core/SceneManager.h"
#include "tasks/TaskCompletionSource.h"
#include "ui/ICustomLoadProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvia::test {
namespace {

using BackManagerTest = BackTest;

TEST_F(BackManagerTest, EachBackClosesTheTopPopupUntilNoneIsLeftThenReachesTheScene) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        // One scene serves both rounds, so the count is compared with its value at the start of
        // the round: 0 for the first key, 1 for the second.
        const int backPresses = scene->BackPresses();
        OpenAndSettle<ConfirmPopup>(true);
        OpenAndSettle<NoticePopup>(false);
        ASSERT_EQ(PopupManager::TopPopup(), Get<NoticePopup>());

        Back(key);
        EXPECT_TRUE(PopupManager::IsBlocked()) << "the top popup closes with its animation";
        app.StepFrames(AnimationFrames);
        EXPECT_EQ(PopupManager::TopPopup(), Get<ConfirmPopup>());

        Back(key);
        app.StepFrames(AnimationFrames);
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
        EXPECT_EQ(scene->BackPresses(), backPresses);

        Back(key);
        EXPECT_EQ(scene->BackPresses(), backPresses + 1);
        app.StepFrames(BackdropFrames);
    }
}

TEST_F(BackManagerTest, BackWhileAPopupOpensOrClosesIsDroppedNotKept) {
    PopupManager::Open<ConfirmPopup>(true);
    // Two frames leave the opening animation unfinished, so the press arrives in the middle of it.
    app.StepFrames(2);
    Back();
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), Get<ConfirmPopup>()) << "the press during the opening did nothing";
    EXPECT_EQ(scene->BackPresses(), 0);

    OpenAndSettle<NoticePopup>(false);
    Back();
    ASSERT_TRUE(PopupManager::IsBlocked());
    Back();  // during the closing animation
    // Twice the animation length would give a kept second press the time to close ConfirmPopup as
    // well.
    app.StepFrames(AnimationFrames * 2);
    EXPECT_EQ(PopupManager::TopPopup(), Get<ConfirmPopup>()) << "one press closed exactly one popup";
    EXPECT_EQ(scene->BackPresses(), 0);

    // While the last popup closes, a press does not go through to the scene either.
    Back();
    ASSERT_TRUE(PopupManager::IsBlocked());
    Back();
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(scene->BackPresses(), 0);
}

// A scene switch that waits in its first step until the test lets it go on.
class HeldLoadProcess final : public ICustomLoadProcess {
public:
    // The task stays incomplete until Release() sets its result, which holds the switch open as
    // long as the test needs.
    Task<> StartLoad() override { return _start.Task(); }
    Task<bool> LoadProcess() override { co_return true; }
    Task<> LoadComplete(ViewScene*) override { co_return; }
    void Release() { _start.SetResult(); }

private:
    TaskCompletionSource<void> _start;
};

TEST_F(BackManagerTest, BackDuringASceneSwitchIsDroppedAndAfterItReachesTheNewScene) {
    CountingScene* next = nullptr;
    // The builder hands the new scene's counter out through `next`, which stays null until that
    // scene is built.
    SceneManager::Register("Next", [&next](Node& root) { next = AddScene(root); });
    auto process = std::make_shared<HeldLoadProcess>();
    UIManager::OpenScene("Next", process);
    app.StepFrames(2);
    ASSERT_TRUE(UIManager::IsTransition());
    Back();
    EXPECT_EQ(scene->BackPresses(), 0);

    process->Release();
    ASSERT_TRUE(app.RunUntil([] { return !UIManager::IsTransition(); }));
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(UIManager::OpenedScene(), next);
    EXPECT_EQ(next->BackPresses(), 0) << "the press during the switch was not kept for the new scene";
    Back();
    EXPECT_EQ(next->BackPresses(), 1);
}

TEST_F(BackManagerTest, OtherKeysAndABackManagerNotStartedDoNothing) {
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_q, SDLK_RETURN}) {
        Back(key);
    }
    EXPECT_EQ(scene->BackPresses(), 0);

    BackManager::Reset();
    EXPECT_FALSE(BackManager::IsInited());
    // The key that worked before the reset must now reach nobody, so the count stays at 0 until
    // Init is called again.
    Back();
    EXPECT_EQ(scene->BackPresses(), 0);
    BackManager::Init();
    BackManager::Init();
    Back();
    EXPECT_EQ(scene->BackPresses(), 1) << "a second Init does not make a press count twice";
}

}  // namespace
}  // namespace orvia::test
