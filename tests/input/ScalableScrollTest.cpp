/*
 * Checks how panning and zooming share the same input on a picture wider than its view. Drags and
 * a sideways wheel move the content, while an upright wheel or a pinch goes to the scaler and must
 * not pan. The tests compare the content's horizontal position before and after each input,
 * stepping frames in between so that a glide or a late zoom would show.
 */
#include "input/ScalableScroll.h"

#include "engine/core/Node.h"
#include "input/PictureTesting.h"
#include "input/RectScaler.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

// The wide picture of the field scrolls sideways: 2400 canvas units in a 1080 unit view.
class ScalableScrollTest : public ::testing::Test {
protected:
    ScalableScrollTest() {
        level = test::PlainLevel({2560.0f, 1600.0f}, {});
        scene.Open(*level);
    }

    // In canvas units, two to a screen pixel; it grows as the picture moves to the right.
    float ContentX() const { return scene.Content().AnchoredPosition().x; }

    test::PictureScene scene;
    std::unique_ptr<LevelData> level;

    static constexpr Vec2 Middle{270.0f, 480.0f};
};

TEST_F(ScalableScrollTest, ItKnowsItsScalerAndTheSizeItWasMadeWith) {
    EXPECT_EQ(scene.Scroll().GetRectScaler(), &scene.Scaler());
    EXPECT_EQ(scene.Scroll().RefSize(), test::PictureScene::FieldSize);
}

TEST_F(ScalableScrollTest, ADragPansThePicture) {
    const float before = ContentX();
    scene.touches.Drag(Middle, Middle + Vec2(100.0f, 0.0f), 8);
    // 100 screen pixels are 200 canvas units, less the drag threshold.
    EXPECT_GT(ContentX() - before, 150.0f);
    // Above 200 by a small margin only, so a picture running well ahead of the finger fails too.
    EXPECT_LT(ContentX() - before, 210.0f);
}

TEST_F(ScalableScrollTest, TheFingersOfAPinchDoNotPanAndTheNextDragDoes) {
    // One finger starts dragging, a second one lands: from then on nothing pans until every
    // finger is up, even the first finger moving on its own after the second lifted.
    scene.touches.DragAndHold(Middle, Middle + Vec2(40.0f, 0.0f), 4);
    scene.touches.Down(1, Middle + Vec2(120.0f, 0.0f));
    scene.app.StepFrames(2);
    ASSERT_TRUE(scene.Scaler().IsPinch());
    scene.touches.Up(1, Middle + Vec2(120.0f, 0.0f));
    scene.app.StepFrames(2);
    // Taken with one finger left. The loop then moves it from 40 to 160 pixels off the middle,
    // which as a drag would pan about 240 canvas units.
    const float held = ContentX();
    for (int i = 1; i <= 6; ++i) {
        scene.touches.Move(0, Middle + Vec2(40.0f + 20.0f * i, 0.0f));
        scene.app.StepFrames(1);
    }
    EXPECT_FLOAT_EQ(ContentX(), held);
    scene.touches.Up(0, Middle + Vec2(160.0f, 0.0f));
    // Long enough for a glide to show, had the pinch left any speed behind.
    scene.app.StepFrames(30);
    EXPECT_FALSE(scene.Scaler().IsPinch());
    EXPECT_FALSE(scene.Scroll().IsMoving()) << "what the pinch did is no flick";

    const float before = ContentX();
    scene.touches.Drag(Middle, Middle - Vec2(100.0f, 0.0f), 8);
    EXPECT_LT(ContentX() - before, -150.0f) << "a drag cut short by a pinch does not block the next";
}

TEST_F(ScalableScrollTest, TheWheelZoomsThePictureAndASidewaysWheelPansIt) {
    const float before = ContentX();
    scene.touches.Wheel({0.0f, 1.0f}, Middle);
    scene.app.StepFrames(30);
    EXPECT_NEAR(scene.Scaler().Scale(), RectScaler::WheelZoomFactor, 1e-4f);
    // The cursor is on the middle of the view, so zooming about it leaves the content's position
    // unchanged.
    EXPECT_NEAR(ContentX(), before, 0.5f) << "zoomed about the middle, not scrolled";

    scene.touches.Wheel({1.0f, 0.0f}, Middle);
    scene.app.StepFrames(1);
    // One sideways notch moves the content left by the sensitivity, in a single frame and without
    // touching the scale.
    EXPECT_NEAR(ContentX(), before - scene.Scroll().ScrollSensitivity(), 0.5f);
    EXPECT_NEAR(scene.Scaler().Scale(), RectScaler::WheelZoomFactor, 1e-4f);
}

TEST_F(ScalableScrollTest, TheWheelWaitsWhileThePictureIsDragged) {
    scene.touches.SetDevice(TouchSimulator::Device::Mouse);
    scene.touches.DragAndHold(Middle, Middle + Vec2(60.0f, 0.0f), 4);
    ASSERT_TRUE(scene.Scroll().IsDragging());
    // Two notches would give 1.15 * 1.15 = 1.3225 if the scaler took them during the drag; the
    // scale must stay exactly 1.
    scene.touches.Wheel({0.0f, 2.0f}, Middle + Vec2(60.0f, 0.0f));
    scene.app.StepFrames(10);
    EXPECT_EQ(scene.Scaler().Scale(), 1.0f);
    scene.touches.Up(0, Middle + Vec2(60.0f, 0.0f));
    scene.app.StepFrames(1);
}

TEST_F(ScalableScrollTest, APressOnTheGlidingPictureCatchesItAndSaysSo) {
    // 150 pixels in 3 frames is 50 a frame, fast enough to leave speed behind on release.
    scene.touches.Drag(Middle, Middle + Vec2(150.0f, 0.0f), 3);
    ASSERT_TRUE(scene.Scroll().IsMoving()) << "a flick leaves the picture gliding";
    scene.touches.Down(0, Middle);
    scene.app.StepFrames(1);
    EXPECT_TRUE(scene.Scroll().IsGlideCaught());
    EXPECT_FALSE(scene.Scroll().IsMoving());
    scene.touches.Up(0, Middle);
    scene.app.StepFrames(1);

    // The picture rests by now, so this press replaces the caught state left by the previous one.
    scene.touches.Tap(Middle);
    EXPECT_FALSE(scene.Scroll().IsGlideCaught()) << "a press on a resting picture is a plain press";
}

}  // namespace
}  // namespace orvia
