/*
 * Follows a pooled loading cover through its life: taken from the pool, faded in, given progress,
 * faded out and released. Show and Hide return tasks that complete as frames are stepped, so the
 * tests count frames to look at a fade before, during and after its run. The pool hands the same
 * object out again, which is why state left from an earlier use is checked too.
 */
#include "ui/LoadingBlocker.h"

#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/Theme.h"
#include "ui/UiSceneSupport.h"

#include <gtest/gtest.h>

namespace orvia::test {
namespace {

class LoadingBlockerTest : public ::testing::Test {
protected:
    LoadingBlockerTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Pool::Reset();
        Pool::Init();
        app.StepFrames(1);
    }
    // The body runs before the members are destroyed, so the pool is emptied while the application
    // and its scene still exist.
    ~LoadingBlockerTest() override { Pool::Reset(); }

    // 0.4 s at 60 frames per second.
    static constexpr int FadeFrames = 24;

    // The scene is built from the application's root, so the application has to be declared before
    // it.
    TestApplication app;
    TouchSimulator touches;
    ButtonScene scene{*app.SceneRoot()};
};

TEST_F(LoadingBlockerTest, ShowsWithItsBarAndSpinnerAndHidesAgain) {
    LoadingBlocker* blocker = Pool::Get<LoadingBlocker>(scene.canvas);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->Group()->Alpha(), 0.0f);
    EXPECT_TRUE(blocker->IsSpinning());

    Task<> shown = blocker->Show(true);
    EXPECT_TRUE(blocker->ProgressSlider()->ActiveSelf());
    EXPECT_EQ(blocker->Progress(), 0.0f);
    // After 22 of the 24 frames the fade must still be running. The next three bring the total to
    // 25, one past its end.
    app.StepFrames(FadeFrames - 2);
    EXPECT_FALSE(shown.IsCompleted());
    EXPECT_GT(blocker->Group()->Alpha(), 0.5f);
    app.StepFrames(3);
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_FLOAT_EQ(blocker->Group()->Alpha(), 1.0f);

    // The spinner turns the negative way (clockwise on screen), 360 degrees in 5 s.
    const float before = blocker->Icon()->Rotation();
    app.StepFrames(30);
    // 30 frames are 0.5 s, a tenth of the 5 s turn, hence 36 degrees.
    EXPECT_NEAR(blocker->Icon()->Rotation() - before, -36.0f, 1.0f);

    blocker->SetProgress(0.5f);
    Node* fill = blocker->ProgressSlider()->Find("Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.5f);
    EXPECT_NEAR(fill->Size().x, blocker->ProgressSlider()->Size().x * 0.5f, 0.01f);
    // Values above 1 are clamped, so the bar can't overfill.
    blocker->SetProgress(1.7f);
    EXPECT_FLOAT_EQ(blocker->Progress(), 1.0f);

    // The cover hides the scene and takes its taps.
    app.StepFrames(1);
    const SDL_Color corner = app.PixelAt(10, 10);
    EXPECT_NEAR(corner.r, Theme::Background.r * 255.0f, 2.0);
    EXPECT_NEAR(corner.g, Theme::Background.g * 255.0f, 2.0);
    EXPECT_NEAR(corner.b, Theme::Background.b * 255.0f, 2.0);
    app.CaptureFrame(TestApplication::OutputPath("ui/loading_blocker.png"));
    touches.Tap(scene.ButtonCenter());
    EXPECT_EQ(scene.clicks, 0);

    Task<> hidden = blocker->Hide();
    app.StepFrames(FadeFrames + 1);
    EXPECT_TRUE(hidden.IsCompleted());
    EXPECT_FLOAT_EQ(blocker->Group()->Alpha(), 0.0f);

    Pool::Release(blocker);
    EXPECT_FALSE(blocker->IsSpinning());
    const float parked = blocker->Icon()->Rotation();
    app.StepFrames(10);
    EXPECT_EQ(blocker->Icon()->Rotation(), parked) << "the spinner rests in the pool";
}

TEST_F(LoadingBlockerTest, ComesBackFromThePoolInvisibleAndSpinningWithoutItsBarWhenAskedSo) {
    LoadingBlocker* first = Pool::Get<LoadingBlocker>(scene.canvas);
    Task<> shown = first->Show(true);
    app.StepFrames(FadeFrames + 1);
    first->SetProgress(0.8f);
    Pool::Release(first);

    LoadingBlocker* again = Pool::Get<LoadingBlocker>(scene.canvas);
    ASSERT_EQ(again, first);
    // The first use ended at full alpha and 0.8 progress. Taking the cover from the pool must
    // clear the alpha, and the next Show must clear the progress even with the bar hidden.
    EXPECT_EQ(again->Group()->Alpha(), 0.0f);
    EXPECT_TRUE(again->IsSpinning());
    Task<> plain = again->Show(false);
    EXPECT_FALSE(again->ProgressSlider()->ActiveSelf());
    EXPECT_EQ(again->Progress(), 0.0f);
    app.StepFrames(FadeFrames + 1);
    EXPECT_TRUE(plain.IsCompleted());
}

TEST_F(LoadingBlockerTest, AHideDuringTheFadeInTakesOverFromWhereItIs) {
    LoadingBlocker* blocker = Pool::Get<LoadingBlocker>(scene.canvas);
    Task<> shown = blocker->Show(false);
    app.StepFrames(FadeFrames / 2);
    const float halfway = blocker->Group()->Alpha();
    Task<> hidden = blocker->Hide();
    // Two frames are enough to see the alpha fall below its halfway value, which a fade-in still
    // running would have raised.
    app.StepFrames(2);
    EXPECT_TRUE(shown.IsCompleted()) << "the fade-in was stopped";
    EXPECT_LT(blocker->Group()->Alpha(), halfway);
    // With the two frames above this makes 26, enough for a full-length fade even though this one
    // began partway.
    app.StepFrames(FadeFrames);
    EXPECT_TRUE(hidden.IsCompleted());
    EXPECT_FLOAT_EQ(blocker->Group()->Alpha(), 0.0f);
}

}  // namespace
}  // namespace orvia::test
