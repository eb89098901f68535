#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvia {
namespace {

using test::TestApplication;

struct ScalerCase {
    int width;
    int height;
    float match;
    float expected;
};

class CanvasScalerFactorTest : public ::testing::TestWithParam<ScalerCase> {};

// The factor blends fitting the width and fitting the height in log space, against the
// 1080 x 1920 reference.
TEST_P(CanvasScalerFactorTest, ScaleFactorForScreenSize) {
    const ScalerCase& c = GetParam();
    TestApplication app(c.width, c.height);
    Node* canvasNode = app.SceneRoot()->CreateChild("Canvas");
    auto* canvas = canvasNode->AddComponent<Canvas>();
    canvasNode->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(c.match);
    app.StepFrames(1);

    EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
    // The canvas covers the screen: its size in canvas units times the factor is the screen.
    EXPECT_NEAR(canvasNode->Size().x * c.expected, c.width, 0.05f);
    EXPECT_NEAR(canvasNode->Size().y * c.expected, c.height, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    PhoneScreens, CanvasScalerFactorTest,
    ::testing::Values(ScalerCase{1080, 1920, 0.0f, 1.0f},        // the reference itself
                      ScalerCase{540, 960, 0.0f, 0.5f},          // same shape, half size
                      ScalerCase{540, 960, 1.0f, 0.5f},
                      ScalerCase{1080, 2340, 0.0f, 1.0f},        // taller phone, width fitted
                      ScalerCase{1080, 2340, 1.0f, 1.21875f},    // height fitted
                      ScalerCase{1080, 2340, 0.5f, 1.1039701f},  // halfway in log space
                      ScalerCase{1440, 2560, 0.5f, 1.3333333f},
                      ScalerCase{750, 1334, 0.0f, 0.6944444f},
                      ScalerCase{2048, 2732, 0.0f, 1.8962963f},  // tablet
                      ScalerCase{2048, 2732, 1.0f, 1.4229167f},
                      ScalerCase{1920, 1080, 0.5f, 1.0f}));     // landscape: the two cancel out

TEST(CanvasScalerTest, ConstantPixelSizeIgnoresTheScreen) {
    Node node;
    auto* scaler = node.AddComponent<CanvasScaler>();
    scaler->SetMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetConstantScaleFactor(2.0f);
    EXPECT_EQ(scaler->ScaleFactorFor({540.0f, 960.0f}), 2.0f);
    EXPECT_EQ(scaler->ScaleFactorFor({1080.0f, 2340.0f}), 2.0f);
}

class CanvasTest : public ::testing::Test {
protected:
    CanvasTest() : app(540, 960) {
        Node* cameraNode = app.SceneRoot()->CreateChild("Camera");
        camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographicSize(4.8f);  // 100 pixels per world unit on a 960-pixel screen
        cameraNode->SetAnchoredPosition({3.0f, -2.0f});
        canvasNode = app.SceneRoot()->CreateChild("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        canvasNode->AddComponent<CanvasScaler>();  // 540 / 1080: half a pixel per unit
        app.StepFrames(1);
    }

    TestApplication app;
    Camera* camera = nullptr;
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(CanvasTest, CanvasFollowsTheCameraAndCoversTheScreen) {
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_NEAR(canvasNode->Size().x, 1080.0f, 1e-3f);
    EXPECT_NEAR(canvasNode->Size().y, 1920.0f, 1e-3f);
    const Rect rect = canvasNode->LocalRect();
    const Vec2 topLeft = Canvas::LocalToScreen(*canvasNode, {rect.x, rect.y + rect.height});
    const Vec2 bottomRight = Canvas::LocalToScreen(*canvasNode, {rect.x + rect.width, rect.y});
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-2f);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-2f);
    EXPECT_NEAR(bottomRight.x, 540.0f, 1e-2f);
    EXPECT_NEAR(bottomRight.y, 960.0f, 1e-2f);

    // Moving or zooming the camera takes the canvas along at the next frame.
    camera->GetNode()->SetAnchoredPosition({-1.0f, 1.0f});
    camera->SetOrthographicSize(2.4f);
    app.StepFrames(1);
    const Vec2 center = Canvas::LocalToScreen(*canvasNode, {0.0f, 0.0f});
    EXPECT_NEAR(center.x, 270.0f, 1e-2f);
    EXPECT_NEAR(center.y, 480.0f, 1e-2f);
    EXPECT_NEAR(Canvas::PixelsPerUnit(*canvasNode), 0.5f, 1e-5f);
}

TEST_F(CanvasTest, NodesFindTheirCanvasAndConvertScreenPoints) {
    Node* panel = canvasNode->CreateChild("Panel");
    panel->SetLocalScale(2.0f);
    Node* icon = panel->CreateChild("Icon");
    icon->SetAnchoredPosition({50.0f, 0.0f});

    EXPECT_EQ(Canvas::Of(icon), canvas);
    EXPECT_EQ(Canvas::Of(camera->GetNode()), nullptr);
    EXPECT_FLOAT_EQ(Canvas::ScaleFactorOf(*icon), 0.5f);
    // The panel's scale doubles the icon on screen.
    EXPECT_NEAR(Canvas::PixelsPerUnit(*icon), 1.0f, 1e-5f);

    // Icon's pivot: 50 units right of the panel's centre, scaled by 2, half a pixel per unit.
    const Vec2 screen = Canvas::LocalToScreen(*icon, {0.0f, 0.0f});
    EXPECT_NEAR(screen.x, 270.0f + 50.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 480.0f, 1e-2f);
    const Vec2 back = Canvas::ScreenToLocal(*icon, {330.0f, 470.0f});
    EXPECT_NEAR(back.x, 10.0f, 1e-2f);
    EXPECT_NEAR(back.y, 10.0f, 1e-2f);  // y grows upwards, screen rows downwards
    EXPECT_NEAR(canvas->ScreenToCanvas({0.0f, 0.0f}).x, -540.0f, 1e-2f);
}

TEST_F(CanvasTest, NestedCanvasDrawsWithItsRootAndDoesNotResizeItself) {
    Node* nested = canvasNode->CreateChild("Nested");
    nested->SetSizeDelta({200.0f, 100.0f});
    auto* inner = nested->AddComponent<Canvas>();
    app.StepFrames(1);
    EXPECT_FALSE(inner->IsRootCanvas());
    EXPECT_EQ(inner->RootCanvas(), canvas);
    EXPECT_EQ(Canvas::Of(nested), canvas);
    EXPECT_EQ(nested->Size(), Vec2(200.0f, 100.0f));
}

TEST_F(CanvasTest, ResizedScreenRefitsTheCanvas) {
    Screen::SetSize(1080, 2340);
    app.StepFrames(1);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_NEAR(canvasNode->Size().y, 2340.0f, 1e-3f);
}

}  // namespace
}  // namespace orvia
