/*
 * Zooms a picture with simulated fingers, mouse wheel, trackpad gestures and direct calls, then
 * checks the scale, the picture's place and the frames in which they change. Simulated input is
 * followed by stepped frames before its effect is checked. The fixture keeps the reported scales
 * in order, so a test can judge the path of a zoom from that list, such as an overshoot, and ask
 * the scaler itself where the zoom ended.
 */
#include "input/RectScaler.h"

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "input/PictureTesting.h"
#include "input/TouchInputController.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"
#include "ui/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvia {
namespace {

// A wide 2560 x 1600 picture: in the 1080 x 1500 field it is 2400 x 1500 canvas units, half
// that in screen pixels, centred on the screen's middle.
class RectScalerTest : public ::testing::Test {
protected:
    RectScalerTest() {
        level = test::PlainLevel({2560.0f, 1600.0f}, {test::ItemAt("lamp", {1280.0f, 800.0f}, {120.0f, 120.0f}, true)});
        scene.Open(*level);
        // Subscribed after Open, so the list holds what a test causes and nothing that was
        // reported while the level opened.
        scene.Scaler().ScaleChange += [this](float scale) { scales.push_back(scale); };
    }

    // Two fingers on a horizontal line through `center`, from `from` to `to` pixels apart over
    // `frames` frames; they stay down.
    void Spread(Vec2 center, float from, float to, int frames) {
        scene.touches.Down(0, center - Vec2(from * 0.5f, 0.0f));
        scene.touches.Down(1, center + Vec2(from * 0.5f, 0.0f));
        // One frame at the starting distance, before any movement, makes `from` the distance that
        // later ones are compared with.
        scene.app.StepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            // Linear steps: from 100 to 250 over 10 frames, the first step puts the fingers 115
            // apart, 57.5 on each side, and the last lands exactly on `to`.
            const float half = (from + (to - from) * static_cast<float>(i) / static_cast<float>(frames)) * 0.5f;
            scene.touches.Move(0, center - Vec2(half, 0.0f));
            scene.touches.Move(1, center + Vec2(half, 0.0f));
            scene.app.StepFrames(1);
        }
        // Kept so that a later lift happens where the finger already is and adds no movement of
        // its own.
        last[0] = center - Vec2(to * 0.5f, 0.0f);
        last[1] = center + Vec2(to * 0.5f, 0.0f);
    }

    void LiftBoth() {
        scene.touches.Up(0, last[0]);
        scene.touches.Up(1, last[1]);
        // Two frames, because a lifting finger still counts as down in the first one and the pinch
        // ends in the second.
        scene.app.StepFrames(2);
    }

    test::PictureScene scene;
    std::unique_ptr<LevelData> level;
    std::vector<float> scales;
    Vec2 last[2]{};

    static constexpr Vec2 Middle{270.0f, 480.0f};
};

TEST_F(RectScalerTest, SpreadingTheFingersZoomsSmoothlyUpToTheLimitAndNeverBeyond) {
    // The fingers ask for 250 / 100 = 2.5, well past the upper limit of 2.
    Spread(Middle, 100.0f, 250.0f, 10);
    scene.app.StepFrames(30);
    // An ASSERT, since the checks below dereference the largest element and need a list that is
    // not empty.
    ASSERT_GE(scales.size(), 6u) << "the zoom follows over several frames";
    EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end()));
    // Looks at the whole path: a zoom that passed 2 and came back would still satisfy the final
    // check below.
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 2.0f);
    EXPECT_FLOAT_EQ(scene.Scaler().Scale(), 2.0f);
    // The view grew with the zoom; the picture with it.
    EXPECT_NEAR(scene.Content().LocalScale().x, 0.9375f * 2.0f, 1e-4f);
    LiftBoth();
    scene.app.StepFrames(5);
    EXPECT_FLOAT_EQ(scene.Scaler().Scale(), 2.0f) << "a scale within the limits stays";
}

TEST_F(RectScalerTest, TheSmoothedZoomApproachesTheFingersRatio) {
    // 1.5 times the distance: the zoom settles on 1.5 from below, without overshooting.
    Spread(Middle, 120.0f, 180.0f, 6);
    scene.app.StepFrames(40);
    EXPECT_NEAR(scene.Scaler().Scale(), 1.5f, 1e-3f);
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 1.5f + 1e-5f);
}

TEST_F(RectScalerTest, PinchingInAtTheSmallestScaleChangesNothing) {
    // The fingers' ratio is 100 / 250 = 0.4, while the scale already stands at its lower limit of
    // 1.
    Spread(Middle, 250.0f, 100.0f, 10);
    scene.app.StepFrames(10);
    EXPECT_FLOAT_EQ(scene.Scaler().Scale(), 1.0f);
    // Holds both when nothing was reported and when the same scale was reported again; what must
    // not appear is a dip below 1.
    for (const float scale : scales) {
        EXPECT_GE(scale, 1.0f);
    }
}

TEST_F(RectScalerTest, APinchSampleBelowTheThresholdIsIgnored) {
    TouchInputController& recognizer = *scene.Scaler().TouchInputController();
    // The recognizer's events are raised by hand, which gives exact distances without any fingers.
    // No frame is stepped, so the scaler has to react inside the call itself.
    recognizer.OnPinchStart.Invoke(Vec3(Middle, 0.0f), 0.3f);
    recognizer.OnPinchUpdateExtended.Invoke(PinchUpdateData{Vec3(Middle, 0.0f), 0.004f, 0.3f});
    EXPECT_TRUE(scales.empty());
    recognizer.OnPinchUpdateExtended.Invoke(PinchUpdateData{Vec3(Middle, 0.0f), 0.6f, 0.3f});
    EXPECT_EQ(scales.size(), 1u);
}

TEST_F(RectScalerTest, ThePinchLastsUntilTheLastFingerIsUp) {
    Spread(Middle, 100.0f, 160.0f, 4);
    EXPECT_TRUE(scene.Scaler().IsPinch());
    // One finger up ends the recognizer's own pinch, but the scaler keeps its pinch state while a
    // finger remains, however many frames pass.
    scene.touches.Up(1, last[1]);
    scene.app.StepFrames(10);
    EXPECT_TRUE(scene.Scaler().IsPinch()) << "one finger still down";
    scene.touches.Up(0, last[0]);
    scene.app.StepFrames(1);
    EXPECT_TRUE(scene.Scaler().IsPinch()) << "the lifting finger still counts in its last frame";
    scene.app.StepFrames(1);
    EXPECT_FALSE(scene.Scaler().IsPinch());
}

TEST_F(RectScalerTest, APopupOpeningDuringAPinchEndsIt) {
    // Popup state is shared beyond this fixture, so it is reset before the popups are created and
    // again at the end.
    UIManager::ResetState();
    PopupManager::Create(test::DemoPopups());
    scene.app.StepFrames(1);
    Spread(Middle, 100.0f, 160.0f, 4);
    ASSERT_TRUE(scene.Scaler().IsPinch());
    PopupManager::Open<test::NoticePopup>(false);
    scene.app.StepFrames(1);
    EXPECT_FALSE(scene.Scaler().IsPinch());
    // The fingers stay down at 1.6 times their first distance, so a zoom that was still following
    // them would move away from this value in the frames below.
    const float held = scene.Scaler().Scale();
    scene.app.StepFrames(test::AnimationFrames);
    EXPECT_FLOAT_EQ(scene.Scaler().Scale(), held) << "the picture waits under the popup";
    LiftBoth();
    UIManager::ResetState();
}

TEST_F(RectScalerTest, AScaleOutsideTheLimitsSpringsBackToThem) {
    struct Case {
        const char* name;
        float zoomMin;
        float zoomMax;
        float start;
        float limit;
    };
    const Case cases[] = {
        {"above the largest scale", 1.0f, 1.5f, 2.0f, 1.5f},
        {"below the smallest scale", 1.25f, 2.0f, 1.0f, 1.25f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RectScaler& scaler = scene.Scaler();
        // The limits are first opened to 1 and 2 so that both starting scales are allowed; the
        // previous row would otherwise leave its narrower limits behind.
        scaler.SetZoomMin(1.0f);
        scaler.SetZoomMax(2.0f);
        scaler.SetScaleFrom(row.start, Vec2(0.0f));
        scene.app.StepFrames(1);
        // Narrowing the limits now leaves the current scale outside them: 2 against a maximum of
        // 1.5, or 1 against a minimum of 1.25.
        scaler.SetZoomMin(row.zoomMin);
        scaler.SetZoomMax(row.zoomMax);
        // Drops the jump to the starting scale, which would otherwise be taken for part of the
        // spring.
        scales.clear();
        scene.app.StepFrames(90);
        ASSERT_FALSE(scales.empty());
        // The first row falls and the second rises, so either order will do. Swinging past the
        // limit and returning would break both.
        EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end()) || std::is_sorted(scales.rbegin(), scales.rend()))
            << "it springs back without swinging past";
        EXPECT_EQ(scaler.Scale(), row.limit) << "and lands on the limit itself";
        EXPECT_GT(scales.size(), 5u) << "over several frames, not at once";
    }
}

TEST_F(RectScalerTest, DoResetReachesExactlyOneAndCallsBackAFrameLater) {
    RectScaler& scaler = scene.Scaler();
    // The point lies off the middle, so the picture is moved as well as scaled and the reset has a
    // position to restore.
    scaler.ZoomTowards(1.8f, Middle + Vec2(100.0f, 50.0f));
    scene.app.RunUntil([&] { return !scaler.IsDesktopZooming(); });
    ASSERT_FLOAT_EQ(scaler.Scale(), 1.8f);
    ASSERT_NE(scene.Content().LocalPosition(), Vec2(0.0f)) << "zoomed off-centre";

    std::uint64_t tweenEnd = 0;
    std::uint64_t called = 0;
    // Zero stands for "not yet" in both counters. The callback passed to DoReset and the one added
    // to the returned tween are separate, which lets their frames be compared.
    Tween tween = scaler.DoReset(0.25f, [&] { called = scene.app.App().FrameCount(); });
    tween.OnComplete([&] { tweenEnd = scene.app.App().FrameCount(); });
    const std::uint64_t start = scene.app.App().FrameCount();
    scene.app.RunUntil([&] { return called != 0; }, 60);
    ASSERT_NE(tweenEnd, 0u);
    EXPECT_EQ(called, tweenEnd + 1);
    EXPECT_NEAR(static_cast<double>(tweenEnd - start), 15.0, 1.0) << "0.25 s at 60 frames a second";
    EXPECT_EQ(scaler.Scale(), 1.0f);
    EXPECT_EQ(scene.Content().LocalPosition(), Vec2(0.0f));
    // 0.9375 is 1500 / 1600, the scale at which the picture's height fills the field when the zoom
    // is 1.
    EXPECT_NEAR(scene.Content().LocalScale().x, 0.9375f, 1e-5f);
    EXPECT_EQ(scene.view->GetNode()->Size(), scene.view->OriginSize());
}

TEST_F(RectScalerTest, TheWheelZoomsAboutTheCursorWithinTheLimits) {
    // Off the middle sideways, where the wide picture has room to scroll. (Up and down, the view
    // grows with the zoom and keeps the picture's height filled, so the picture stays centred.)
    RectScaler& scaler = scene.Scaler();
    const Vec2 cursor = Middle + Vec2(-150.0f, 0.0f);
    const Vec2 under = scene.PicturePixelAt(cursor);

    scene.touches.Wheel({0.0f, 2.0f}, cursor);
    // The wheel needs a frame to start the zoom; before that, the wait below could find nothing
    // running and return at once.
    scene.app.StepFrames(1);
    scene.app.RunUntil([&] { return !scaler.IsDesktopZooming(); });
    EXPECT_NEAR(scaler.Scale(), 1.15f * 1.15f, 1e-4f);
    const Vec2 after = scene.PicturePixelAt(cursor);
    EXPECT_NEAR(after.x, under.x, 0.5f) << "the picture's point under the cursor stays under it";
    EXPECT_NEAR(after.y, under.y, 0.5f);

    // Twelve more notches would multiply the scale by about 5.35, to roughly 7, so the upper limit
    // has to stop them.
    for (int i = 0; i < 4; ++i) {
        scene.touches.Wheel({0.0f, 3.0f}, cursor);
        scene.app.StepFrames(2);
    }
    scene.app.RunUntil([&] { return !scaler.IsDesktopZooming(); });
    EXPECT_EQ(scaler.Scale(), 2.0f);
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 2.0f);

    // Twenty notches back from 2 would give about 0.12, far under the lower limit of 1.
    scene.touches.Wheel({0.0f, -20.0f}, cursor);
    scene.app.StepFrames(1);
    scene.app.RunUntil([&] { return !scaler.IsDesktopZooming(); });
    scene.app.StepFrames(30);
    EXPECT_EQ(scaler.Scale(), 1.0f);
    EXPECT_GE(*std::min_element(scales.begin(), scales.end()), 1.0f);
}

TEST_F(RectScalerTest, ATrackpadPinchZoomsAboutTheCursor) {
    RectScaler& scaler = scene.Scaler();
    const Vec2 cursor = Middle + Vec2(80.0f, 0.0f);
    const Vec2 under = scene.PicturePixelAt(cursor);
    // The mouse is placed first because the zoom is centred on the cursor.
    scene.touches.MouseMove(cursor);
    scene.touches.TrackpadPinch(cursor, 0.2f);
    scene.app.StepFrames(1);
    scene.app.RunUntil([&] { return !scaler.IsDesktopZooming(); });
    EXPECT_NEAR(scaler.Scale(), 1.0f + 0.2f * RectScaler::TrackpadZoomSensitivity, 1e-4f);
    const Vec2 after = scene.PicturePixelAt(cursor);
    EXPECT_NEAR(after.x, under.x, 0.5f);
    EXPECT_NEAR(after.y, under.y, 0.5f);
}

TEST_F(RectScalerTest, ATrackpadGestureOfATouchScreenPinchIsLeftToTheTouches) {
    // SDL reports a touch screen's two-finger pinch as a gesture as well.
    Spread(Middle, 100.0f, 100.0f, 1);
    // The fingers rest at a constant distance, a ratio of 1, so from here on a reported scale
    // could only come from the gesture.
    scales.clear();
    scene.touches.MouseMove(Middle);
    scene.touches.TrackpadPinch(Middle, 0.3f);
    scene.app.StepFrames(10);
    EXPECT_TRUE(scales.empty());
    EXPECT_FALSE(scene.Scaler().IsDesktopZooming());
}

}  // namespace
}  // namespace orvia
