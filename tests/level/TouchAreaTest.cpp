/*
 * Checks how a tap area over a picture counts the fingers on it and reports taps. The fixture
 * builds a camera, a canvas, a picture that carries the area, and a child item lying over it, and
 * gathers reported clicks in a list. Simulated touches then drive the area through the
 * application, with a frame stepped before most of the checks.
 */
#include "level/TouchArea.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvia {
namespace {

// A picture with the tap catcher and a child over part of it, as item objects lie over the
// picture.
class TouchAreaTest : public ::testing::Test {
protected:
    // The last frame step lets the new scene be processed before the first touch. The picture
    // fills its parent, so a touch beside the item still lands on the picture.
    TouchAreaTest() : touches([this] { app.StepFrames(1); }) {
        Node* root = app.SceneRoot();
        root->CreateChild("Main Camera")->AddComponent<Camera>();
        Node* canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        Node* picture = canvas->CreateChild("Picture");
        picture->StretchToParent();
        picture->AddComponent<Image>();
        area = picture->AddComponent<TouchArea>();
        Node* item = picture->CreateChild("Item");
        item->SetSizeDelta({200.0f, 200.0f});
        item->AddComponent<Image>();
        area->Click += [this](Vec2 position) { clicks.push_back(position); };
        app.StepFrames(1);
    }

    test::TestApplication app;
    TouchSimulator touches;
    TouchArea* area = nullptr;
    std::vector<Vec2> clicks;
};

TEST_F(TouchAreaTest, TheHoverCountNeverGoesBelowZero) {
    // The count is clamped: -3 is stored as 0, so later additions start from zero and not from a
    // debt.
    area->SetHoverCount(-3);
    EXPECT_EQ(area->HoverCount(), 0);
    EXPECT_FALSE(area->IsHovered());
    area->SetHoverCount(2);
    EXPECT_TRUE(area->IsHovered());
}

TEST_F(TouchAreaTest, EveryFingerOnThePictureOrOnWhatLiesOverItCounts) {
    touches.Down(0, {100.0f, 100.0f});
    app.StepFrames(1);
    EXPECT_EQ(area->HoverCount(), 1);
    // The item has an image of its own on top, so this finger is counted only if the touch on a
    // child also reaches the parent's area.
    touches.Down(1, {270.0f, 480.0f});  // on the item, a child of the picture
    app.StepFrames(1);
    EXPECT_EQ(area->HoverCount(), 2);
    touches.Move(1, {300.0f, 500.0f});
    app.StepFrames(1);
    EXPECT_EQ(area->HoverCount(), 2) << "moving off the item onto the picture is staying on the picture";
    touches.Up(0, {100.0f, 100.0f});
    touches.Up(1, {300.0f, 500.0f});
    app.StepFrames(1);
    EXPECT_EQ(area->HoverCount(), 0);
}

TEST_F(TouchAreaTest, AOneFingerTapReportsItsWorldPositionAndATwoFingerTapNothing) {
    touches.Tap({100.0f, 150.0f});
    ASSERT_EQ(clicks.size(), 1u);
    // The click is expected in world units, so the screen point goes through the main camera; the
    // small tolerance absorbs float rounding.
    const Vec2 expected = Camera::Main()->ScreenToWorld({100.0f, 150.0f});
    EXPECT_NEAR(clicks[0].x, expected.x, 1e-4f);
    EXPECT_NEAR(clicks[0].y, expected.y, 1e-4f);

    touches.TwoFingerTap({100.0f, 150.0f}, {400.0f, 800.0f});
    // The list still holds the single click of the first tap, so the two-finger tap added nothing.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(TouchAreaTest, DisablingItForgetsThePointersOverIt) {
    touches.Down(0, {100.0f, 100.0f});
    app.StepFrames(1);
    // The finger is still down here. The count must drop at once, without waiting for a frame or
    // for the finger to lift.
    area->SetEnabled(false);
    EXPECT_EQ(area->HoverCount(), 0);
    touches.Up(0, {100.0f, 100.0f});
    app.StepFrames(1);
}

}  // namespace
}  // namespace orvia
