/*
 * Checks the touch camera's limits, spring, scrolling and flights, then the curve and pinch
 * calculations, and finally two sample scenes run from end to end. The controller tests build a
 * camera by hand, set bounds directly or through Init, and advance the application frame by frame,
 * since movement happens over frames. The sample tests instead open their scene with a debug
 * command, find the components by node name and watch what they do. Expected numbers rest on the
 * 540 x 960 screen, whose aspect is 0.5625.
 */
#include "input/GesturesTouchCamera.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "input/AnimationCurve.h"
#include "input/PinchZoom.h"
#include "input/ScalePictures.h"
#include "platform/DebugConsole.h"
#include "sample/CameraSample.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orvia {
namespace {

// Turns durations into frame counts, so the timed checks assume that one stepped frame lasts a
// sixtieth of a second.
constexpr int FramesPerSecond = 60;
using test::TestApplication;

// A camera over nothing on a 540 x 960 screen, with the controller set up by hand.
class GesturesTouchCameraTest : public ::testing::Test {
protected:
    GesturesTouchCameraTest() {
        Node* node = app.SceneRoot()->CreateChild("Main Camera");
        camera = node->AddComponent<Camera>();
        // Size 5 shows 10 units of height and 10 * 540 / 960 = 5.625 of width; the expected limits
        // below are worked out from these.
        camera->SetOrthographicSize(5.0f);
        camera->MakeMain();
        controller = node->AddComponent<GesturesTouchCamera>();
    }
    // Adding 0.5 rounds to the nearest frame, so a product such as 0.6 * 60 that falls just under
    // 36 is not cut to 35.
    void Seconds(float seconds) { app.StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }
    Vec2 Position() const { return controller->GetNode()->LocalPosition(); }

    TestApplication app{540, 960};
    Camera* camera = nullptr;
    GesturesTouchCamera* controller = nullptr;
};

TEST_F(GesturesTouchCameraTest, BoundariesKeepTheScreensEdgesInsideThePlanesBounds) {
    // Half the view: 5 units high, 5 * 540 / 960 wide.
    const float halfWidth = 5.0f * 540.0f / 960.0f;
    controller->_boundaryMin = {-20.0f, -30.0f};
    controller->_boundaryMax = {20.0f, 30.0f};
    controller->ComputeCameraBoundaries();
    // The limits apply to the camera's centre, so each side moves in by half the view: x runs from
    // -17.1875 to 17.1875, y from -25 to 25.
    EXPECT_NEAR(controller->CameraPositionMin().x, -20.0f + halfWidth, 1e-3f);
    EXPECT_NEAR(controller->CameraPositionMax().x, 20.0f - halfWidth, 1e-3f);
    EXPECT_NEAR(controller->CameraPositionMin().y, -25.0f, 1e-3f);
    EXPECT_NEAR(controller->CameraPositionMax().y, 25.0f, 1e-3f);
}

TEST_F(GesturesTouchCameraTest, ARangeNarrowerThanTwiceTheMarginIsItsMiddlePlusOrMinusTheMargin) {
    controller->_boundaryMin = {-3.0f, 10.0f};
    controller->_boundaryMax = {3.5f, 20.0f};
    controller->ComputeCameraBoundaries();
    // x: -3 + 2.8125 .. 3.5 - 2.8125 is 0.875 wide around 0.25; y: 15 .. 15.
    EXPECT_NEAR(controller->CameraPositionMin().x, -0.75f, 1e-3f);
    // The margin is 1, so a range under 2 wide is replaced by its middle plus or minus 1: x
    // becomes 0.25 - 1 to 0.25 + 1. In y the range has shrunk to the single point 15 and becomes
    // 14 to 16.
    EXPECT_NEAR(controller->CameraPositionMax().x, 1.25f, 1e-3f);
    EXPECT_NEAR(controller->CameraPositionMin().y, 14.0f, 1e-3f);
    EXPECT_NEAR(controller->CameraPositionMax().y, 16.0f, 1e-3f);
}

TEST_F(GesturesTouchCameraTest, InitCentresOverTheBoundsAndAnOvershootSpringsBack) {
    controller->Init(Rect{0.0f, 0.0f, 40.0f, 60.0f});
    EXPECT_EQ(Position(), Vec2(20.0f, 30.0f));
    // Init widens the given rectangle by 1 on every side, so 0..40 by 0..60 becomes -1..41 by
    // -1..61.
    EXPECT_EQ(controller->_boundaryMin, Vec2(-1.0f, -1.0f));
    EXPECT_EQ(controller->_boundaryMax, Vec2(41.0f, 61.0f));
    app.StepFrames(2);
    // Pushed to the hard edge; the spring brings it back inside the soft one.
    controller->GetNode()->SetLocalPosition({controller->CameraPositionMin().x, 30.0f});
    Seconds(1.5f);
    // The soft edge lies one overdrag margin inside the hard limit, and that is where the spring
    // comes to rest. Only x was displaced; y stayed at the centre.
    EXPECT_NEAR(Position().x, controller->CameraPositionMin().x + controller->_cameraOverdragMargin, 0.01f);
}

TEST_F(GesturesTouchCameraTest, TheScrollVelocityDiesAwayAndAFingerStopsItAtOnce) {
    controller->Init(Rect{-100.0f, -100.0f, 200.0f, 200.0f});
    app.StepFrames(2);
    controller->SetScrollVelocity({60.0f, 0.0f});
    app.StepFrames(1);
    const float first = controller->ScrollVelocity().x;
    EXPECT_LT(first, 60.0f);
    EXPECT_LT(Position().x, 0.0f) << "the camera moves against the velocity";
    Seconds(1.0f);
    // Compared exactly, so the fading velocity has to end at zero and not merely become very
    // small.
    EXPECT_EQ(controller->ScrollVelocity(), Vec2(0.0f));
    controller->SetScrollVelocity({30.0f, 0.0f});
    controller->OnFingerDown({});
    EXPECT_EQ(controller->ScrollVelocity(), Vec2(0.0f));
}

TEST_F(GesturesTouchCameraTest, MoveFliesToThePointAndZoomAndRunsItsCompletion) {
    controller->Init(Rect{-50.0f, -50.0f, 100.0f, 100.0f});
    app.StepFrames(2);
    bool done = false;
    controller->Move({10.0f, -5.0f}, 8.0f, 1.0f, [&] { done = true; });
    Seconds(0.5f);
    EXPECT_FALSE(done);
    EXPECT_GT(Position().x, 0.0f);
    // Together with the first half second this makes 66 frames, a little past the 60 that the
    // flight takes.
    Seconds(0.6f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(Position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(camera->OrthographicSize(), 8.0f, 1e-3f);

    // Nearly there already: a tenth of a second instead of the duration asked for.
    done = false;
    controller->Move({10.1f, -5.0f}, 8.05f, 5.0f, [&] { done = true; });
    // These 12 frames are enough for the shortened flight of about 6, whereas the requested 5
    // seconds would take 300.
    Seconds(0.2f);
    EXPECT_TRUE(done);
    controller->Move({0.0f, 0.0f}, 6.0f, 1.0f);
    controller->StopMove();
    // Runs longer than the cancelled flight would have lasted, so any movement left over would
    // show in the position.
    Seconds(1.2f);
    EXPECT_NEAR(Position().x, 10.1f, 1e-3f) << "a stopped move stays where it was";
}

TEST_F(GesturesTouchCameraTest, TheOrthographicSizeShowsAllOfTheSize) {
    // 540 x 960: aspect 0.5625; a 9 x 4 area is limited by its width.
    EXPECT_NEAR(controller->CalculateOrtographicSize({9.0f, 4.0f}), 8.0f, 1e-3f);
    // The size is half the visible height, and the larger need wins. For 9 x 4 the width asks for
    // 9 / 0.5625 / 2 = 8 and the height for only 2; for 1 x 20 the height asks for 10 and the
    // width for about 0.89.
    EXPECT_NEAR(controller->CalculateOrtographicSize({1.0f, 20.0f}), 10.0f, 1e-3f);
}

TEST(AnimationCurveTest, PassesThroughItsKeysAndHoldsOutsideThem) {
    const AnimationCurve curve{{{0.0f, 1.0f, 0.0f}, {0.7f, 0.9f, -0.5f}, {1.0f, 0.01f, -0.85f}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.7f), 0.9f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.01f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-3.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 0.01f);
    // Between the last two keys the curve must stay strictly between their values, 0.9 and 0.01.
    EXPECT_GT(curve.Evaluate(0.85f), 0.01f);
    EXPECT_LT(curve.Evaluate(0.85f), 0.9f);
}

TEST(PinchZoomTest, ThePicturesCanOnlyMoveAsFarAsTheZoomAllows) {
    EXPECT_EQ(PinchZoom::ClampUpper({3.0f, -2.0f}, 1.0f), Vec2(0.0f, 3.0f)) << "at zoom 1 the pair stays put";
    // Both coordinates exceed the limits for zoom 2 and are cut to them; the next point lies
    // inside and comes back unchanged.
    EXPECT_EQ(PinchZoom::ClampUpper({3.0f, 10.0f}, 2.0f), Vec2(2.25f, 4.45f));
    EXPECT_EQ(PinchZoom::ClampUpper({-1.0f, 2.0f}, 2.0f), Vec2(-1.0f, 2.0f));
    PinchZoom zoom;
    EXPECT_FLOAT_EQ(zoom.PinchedZoom(1.0f, 100.0f, 102.0f), 1.5f) << "fingers 2 pixels further apart";
    EXPECT_FLOAT_EQ(zoom.PinchedZoom(1.5f, 100.0f, 90.0f), 1.0f) << "never below 1";
    EXPECT_FLOAT_EQ(zoom.PinchedZoom(1.5f, 100.0f, 200.0f), 2.0f) << "never above 2";
}

// The sample scenes, opened through their debug commands.
class CameraSampleTest : public ::testing::Test {
protected:
    CameraSampleTest() { CameraSample::Register(); }
    // The console commands are static and would outlive the fixture, so they are removed here,
    // before the application member is destroyed.
    ~CameraSampleTest() override {
        DebugConsole::UnregisterCommand(CameraSample::CameraCommand);
        DebugConsole::UnregisterCommand(CameraSample::PicturePairCommand);
    }
    void Capture(const std::string& name) {
        // Writes a picture only when the environment variable names a folder; otherwise the test
        // runs the same without output.
        if (const char* folder = std::getenv("ORVIA_SHOTS")) {
            app.CaptureFrame(std::string(folder) + "/" + name + ".png");
        }
    }
    TestApplication app{540, 960};
};

TEST_F(CameraSampleTest, TheCameraSceneToursThePlaneWithinItsBounds) {
    ASSERT_TRUE(DebugConsole::Execute(CameraSample::CameraCommand).HasRun());
    app.StepFrames(3);
    auto* controller = app.Find<GesturesTouchCamera>("Main Camera");
    ASSERT_NE(controller, nullptr);
    Capture("camera-start");
    app.StepFrames(2 * FramesPerSecond);
    Capture("camera-corner");
    const Vec2 corner = controller->GetNode()->LocalPosition();
    EXPECT_GT(corner.x, 5.0f);
    EXPECT_LE(corner.x, controller->CameraPositionMax().x + 1e-3f);
    // The way back gets 10 extra frames, so the camera has settled at x = 0 when it is checked.
    app.StepFrames(2 * FramesPerSecond + 10);
    Capture("camera-back");
    EXPECT_NEAR(controller->GetNode()->LocalPosition().x, 0.0f, 1e-2f);
}

TEST_F(CameraSampleTest, ThePicturePairZoomsAndTheLowerPictureFollowsTheUpperOne) {
    ASSERT_TRUE(DebugConsole::Execute(CameraSample::PicturePairCommand).HasRun());
    app.StepFrames(2);
    auto* zoom = app.Find<PinchZoom>("PicturePair");
    auto* scaler = app.Find<ScalePictures>("PicturePair");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(scaler, nullptr);
    Capture("picture-pair-start");
    zoom->Pan({100.0f, 0.0f});
    EXPECT_EQ(zoom->PicturesUp.Get()->LocalPosition(), Vec2(0.0f, PinchZoom::PosUpPicY)) << "not at zoom 1";
    // The zoom is set directly instead of through a pinch, and before the second Pan, because the
    // limits of a pan depend on it.
    scaler->scaleData = 1.5f;
    zoom->Pan({100.0f, -500.0f});
    app.StepFrames(1);
    Capture("picture-pair");
    const Vec2 up = zoom->PicturesUp.Get()->LocalPosition();
    const Vec2 down = zoom->PicturesDown.Get()->LocalPosition();
    EXPECT_NEAR(up.x, 1.0f, 1e-4f);
    // At zoom 1.5 the upper limit lies halfway between 3 at zoom 1 and 4.45 at zoom 2, which is
    // 3.725. The sideways pan of 100 gives 1 unit and stays within its limit.
    EXPECT_NEAR(up.y, 3.725f, 1e-4f) << "up to the zoom's clamp";
    EXPECT_NEAR(down.x, 1.0f, 1e-4f);
    EXPECT_NEAR(down.y, up.y - PinchZoom::PosUpPicY, 1e-4f);
    EXPECT_FLOAT_EQ(zoom->PicturesUp.Get()->LocalScale().x, 1.5f);
}

}  // namespace
}  // namespace orvia
