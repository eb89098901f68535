#include "ui/PopupFitter.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

// A frame laid out in canvas units, on screens of several shapes and densities.
struct FitCase {
    const char* name;
    Vec2 frame;
    Vec2 canvas;
    ScreenInsets insets;
    float pixelsPerUnit;
    float dpi;
    float expected;
};

class PopupFitterTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PopupFitterTest, APopupStaysReadableAndNeverSpillsOffTheScreen) {
    const FitCase& c = GetParam();
    const float scale = PopupFitter::Compute(c.frame, c.canvas, c.insets, c.pixelsPerUnit, c.dpi / 25.4f);
    EXPECT_NEAR(scale, c.expected, 0.01f);
    const float margin = PopupFitter::ScreenMargin;
    EXPECT_LE(c.frame.x * scale, c.canvas.x - 2.0f * (std::max(c.insets.left, c.insets.right) + margin) + 0.01f);
    EXPECT_LE(c.frame.y * scale, c.canvas.y - 2.0f * (std::max(c.insets.top, c.insets.bottom) + margin) + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PopupFitterTest,
    ::testing::Values(
        // 540 x 960 at 160 dpi: 70 mm wide already, and it fits.
        FitCase{"Phone", {880.0f, 700.0f}, {1080.0f, 1920.0f}, {}, 0.5f, 160.0f, 1.0f},
        // 1080 x 1920 at 400 dpi: 56 mm is too small, so it grows to 60 mm.
        FitCase{"DensePhone", {880.0f, 700.0f}, {1080.0f, 1920.0f}, {}, 1.0f, 400.0f, 1.076f},
        // 360 x 640 at 160 dpi: it would grow to 60 mm, but the screen's width stops it first.
        FitCase{"TinyWindow", {880.0f, 700.0f}, {1080.0f, 1920.0f}, {}, 1.0f / 3.0f, 160.0f, 1.154f},
        // 1280 x 720: a tall popup shrinks to the height.
        FitCase{"Landscape", {880.0f, 1200.0f}, {1920.0f, 1080.0f}, {}, 2.0f / 3.0f, 160.0f, 0.847f},
        // A notch of 160 units at the top keeps the same room free at the bottom.
        FitCase{"Notch", {880.0f, 1600.0f}, {1080.0f, 1920.0f}, {0.0f, 0.0f, 160.0f, 120.0f}, 0.5f, 160.0f, 0.96f},
        FitCase{"NotLaidOutYet", {0.0f, 0.0f}, {1080.0f, 1920.0f}, {}, 0.5f, 160.0f, 1.0f}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia
