#include "ui/BottomSafeAreaFitter.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "support/TestApplication.h"
#include "ui/ScreenUtility.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvia {
namespace {

using test::TestApplication;

// A scene with a camera, a canvas (scaled against the 1080 x 1920 reference or not) and a bottom
// bar: full width, 120 canvas units high, its bottom edge 40 units above the canvas's bottom.
struct BarScene {
    BarScene(int width, int height, bool scaled) : app(width, height) {
        ScreenUtility::Init();
        Node* cameraNode = app.SceneRoot()->CreateChild("Camera");
        cameraNode->AddComponent<Camera>()->SetBackgroundColor(Color::Black());
        Node* canvasNode = app.SceneRoot()->CreateChild("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        if (scaled) {
            canvasNode->AddComponent<CanvasScaler>();
        }
        bar = canvasNode->CreateChild("BottomBar");
        bar->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        bar->SetPivot({0.5f, 0.5f});
        bar->SetSizeDelta({0.0f, 120.0f});
        bar->SetAnchoredPosition({0.0f, 100.0f});
        bar->AddComponent<Image>()->SetColor(Color::Rgb(255, 0, 0));
    }
    ~BarScene() { ScreenUtility::Shutdown(); }

    // The bar's bottom and top edges on screen (pixels from the top).
    float ScreenBottom() const { return Canvas::LocalToScreen(*bar, {0.0f, bar->LocalRect().y}).y; }
    float ScreenTop() const {
        const Rect rect = bar->LocalRect();
        return Canvas::LocalToScreen(*bar, {0.0f, rect.y + rect.height}).y;
    }

    TestApplication app;
    Canvas* canvas = nullptr;
    Node* bar = nullptr;
};

TEST(BottomSafeAreaFitterTest, TheBarGrowsDownIntoTheBottomInsetByItsPixels) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool scaled;
        Rect safeArea;
        float insetPixels;       // the bottom inset on screen
        float canvasUnitsPerPx;  // 1 / the canvas's scale factor
    };
    const Case cases[] = {
        {"no insets", 540, 960, false, {0, 0, 540, 960}, 0.0f, 1.0f},
        {"only a top notch", 540, 960, false, {0, 0, 540, 916}, 0.0f, 1.0f},
        {"100 px at the bottom of a 2000 px screen", 1000, 2000, false, {0, 100, 1000, 1900}, 100.0f, 1.0f},
        {"home bar and side insets", 540, 960, false, {20, 34, 500, 882}, 34.0f, 1.0f},
        {"half-scale canvas", 540, 960, true, {0, 34, 540, 926}, 34.0f, 2.0f},
        {"reference-size canvas", 1080, 1920, true, {0, 68, 1080, 1852}, 68.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarScene scene(c.width, c.height, c.scaled);
        Screen::SetSafeArea(c.safeArea);
        auto* fitter = scene.bar->AddComponent<BottomSafeAreaFitter>();
        scene.app.StepFrames(1);

        EXPECT_EQ(fitter->LaidOutSize(), Vec2(0.0f, 120.0f));
        EXPECT_EQ(fitter->LaidOutPosition(), Vec2(0.0f, 100.0f));
        const float inset = c.insetPixels * c.canvasUnitsPerPx;
        EXPECT_NEAR(scene.bar->AnchoredPosition().y, 100.0f - 0.5f * inset, 1e-3f);
        EXPECT_NEAR(scene.bar->SizeDelta().y, 120.0f + inset, 1e-3f);
        EXPECT_EQ(scene.bar->SizeDelta().x, 0.0f);
        EXPECT_EQ(scene.bar->AnchoredPosition().x, 0.0f);

        // On screen: the top edge stays at 160 canvas units above the bottom, the bottom edge
        // moves down by the inset's pixels.
        const float pxPerUnit = 1.0f / c.canvasUnitsPerPx;
        EXPECT_NEAR(scene.ScreenTop(), c.height - 160.0f * pxPerUnit, 0.05f);
        EXPECT_NEAR(scene.ScreenBottom(), c.height - 40.0f * pxPerUnit + c.insetPixels, 0.05f);
    }
}

TEST(BottomSafeAreaFitterTest, TheFirstFrameIsDrawnFitted) {
    // The bar (40 to 160 px above the bottom) reaches down to the screen's edge in the very first
    // frame: the tracked safe area is read just before that frame's layout and drawing.
    BarScene scene(540, 960, false);
    Screen::SetSafeArea({0, 40, 540, 920});
    scene.bar->AddComponent<BottomSafeAreaFitter>();
    scene.app.StepFrames(1);
    const SDL_Color below = scene.app.PixelAt(270, 959);  // the last row, inside the inset
    EXPECT_EQ(below.r, 255);
    EXPECT_EQ(below.g, 0);
    const SDL_Color above = scene.app.PixelAt(270, 960 - 165);  // just above the bar's top edge
    EXPECT_EQ(above.r, 0);
}

TEST(BottomSafeAreaFitterTest, ARefitStartsFromTheLaidOutBar) {
    BarScene scene(540, 960, false);
    Screen::SetSafeArea({0, 50, 540, 910});
    auto* fitter = scene.bar->AddComponent<BottomSafeAreaFitter>();
    scene.app.StepFrames(1);
    ASSERT_NEAR(scene.bar->SizeDelta().y, 170.0f, 1e-3f);

    // Rotated and back, with a different inset each way: never more than the current inset.
    Screen::SetSize(960, 540);
    Screen::SetSafeArea({0, 20, 960, 520});
    scene.app.StepFrames(1);
    EXPECT_NEAR(scene.bar->SizeDelta().y, 140.0f, 1e-3f);
    EXPECT_NEAR(scene.bar->AnchoredPosition().y, 90.0f, 1e-3f);
    Screen::SetSize(540, 960);
    Screen::SetSafeArea({0, 0, 540, 960});
    scene.app.StepFrames(1);
    EXPECT_NEAR(scene.bar->SizeDelta().y, 120.0f, 1e-3f);
    EXPECT_NEAR(scene.bar->AnchoredPosition().y, 100.0f, 1e-3f);

    // Calling it directly does the same sum from the remembered values.
    Screen::SetSafeArea({0, 30, 540, 930});
    fitter->OnResolutionChanged({540.0f, 960.0f});
    EXPECT_NEAR(scene.bar->SizeDelta().y, 120.0f, 1e-3f) << "uses the tracked area, not the device's";
}

TEST(BottomSafeAreaFitterTest, ADisabledFitterLeavesTheBarAlone) {
    BarScene scene(540, 960, false);
    auto* fitter = scene.bar->AddComponent<BottomSafeAreaFitter>();
    scene.app.StepFrames(1);
    fitter->SetEnabled(false);
    Screen::SetSize(600, 1000);
    Screen::SetSafeArea({0, 60, 600, 940});
    scene.app.StepFrames(1);
    EXPECT_EQ(scene.bar->SizeDelta().y, 120.0f);
    fitter->SetEnabled(true);
    Screen::SetSize(540, 960);
    Screen::SetSafeArea({0, 60, 540, 900});
    scene.app.StepFrames(1);
    EXPECT_NEAR(scene.bar->SizeDelta().y, 180.0f, 1e-3f);
}

}  // namespace
}  // namespace orvia
