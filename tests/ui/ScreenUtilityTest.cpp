/*
 * Checks how the tracked screen size and safe area follow the device. The fixture subscribes to
 * ResolutionChanged before a test calls Init and notes the size, the frame number and any running
 * layout pass for each event. Tests change values on Screen, step frames and compare SafeArea,
 * which moves only in a frame, with Resolution and GetSafeArea, which answer from the device at
 * once. The event and the tracking are static, so teardown has to release both.
 */
#include "ui/ScreenUtility.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

class ScreenUtilityTest : public ::testing::Test {
protected:
    ScreenUtilityTest() {
        subscription = ScreenUtility::ResolutionChanged().Subscribe([this](Vec2 size) {
            raised.push_back(size);
            raisedInFrame.push_back(Time::FrameCount());
            // The flag is sticky: one event inside a layout pass keeps it true, so a single check
            // covers all events so far.
            raisedDuringLayout = raisedDuringLayout || LayoutRebuilder::IsRunningLayoutPass();
        });
    }
    ~ScreenUtilityTest() override {
        // The handler captures this fixture and must leave the static event before the vectors it
        // fills are destroyed.
        ScreenUtility::ResolutionChanged().Unsubscribe(subscription);
        ScreenUtility::Shutdown();
    }

    TestApplication app{540, 960};
    SubscriptionId subscription = 0;
    std::vector<Vec2> raised;
    std::vector<std::uint64_t> raisedInFrame;
    bool raisedDuringLayout = false;
};

// x and y are quotients and get a tolerance; z is compared with exact zero, whatever expected
// holds.
void ExpectVec3(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_EQ(actual.z, 0.0f);
}

TEST_F(ScreenUtilityTest, SafeAreaCornersAreTheInsetsAsFractionsOfTheScreen) {
    struct Case {
        const char* name;
        int width;
        int height;
        Rect safeArea;
        Vec3 bottomLeft;
        Vec3 upperRight;
    };
    // Rects are x, y, width, height, so the upper right corner is offset plus size over the
    // screen. In the notch case 102 + 2202 = 2304, which leaves 132 of 2436 px at the top.
    const Case cases[] = {
        {"no insets", 1080, 1920, {0, 0, 1080, 1920}, {0, 0, 0}, {1, 1, 0}},
        {"100 px at the bottom of a 2000 px screen", 1000, 2000, {0, 100, 1000, 1900}, {0, 0.05f, 0}, {1, 1, 0}},
        {"notch and home bar", 1125, 2436, {0, 102, 1125, 2202}, {0, 102.0f / 2436, 0}, {1, 1 - 132.0f / 2436, 0}},
        {"landscape with side insets", 2340, 1080, {132, 63, 2076, 1017}, {132.0f / 2340, 63.0f / 1080, 0},
         {1 - 132.0f / 2340, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetSize(c.width, c.height);
        Screen::SetSafeArea(c.safeArea);
        ScreenUtility::Init();
        app.StepFrames(1);
        EXPECT_EQ(ScreenUtility::SafeArea(), c.safeArea);
        const Corners corners = ScreenUtility::SafeAreaCorners();
        ExpectVec3(corners.BottomLeft, c.bottomLeft);
        ExpectVec3(corners.UpperRight, c.upperRight);
    }
}

TEST_F(ScreenUtilityTest, TheFirstFrameAfterInitReadsTheScreenOnce) {
    Screen::SetSafeArea({0, 40, 540, 900});
    ScreenUtility::Init();
    // Until the first frame the whole screen counts as safe.
    EXPECT_EQ(ScreenUtility::SafeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_EQ(ScreenUtility::GetSafeArea(), (Rect{0, 40, 540, 900}));
    // Init itself raises nothing; the first event waits for a frame.
    EXPECT_TRUE(raised.empty());

    app.StepFrames(1);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], Vec2(540, 960));
    EXPECT_EQ(ScreenUtility::SafeArea(), (Rect{0, 40, 540, 900}));

    app.StepFrames(5);
    EXPECT_EQ(raised.size(), 1u) << "an unchanged screen raises nothing";
}

TEST_F(ScreenUtilityTest, AResizeIsReportedOnceBeforeTheNextLayoutPass) {
    ScreenUtility::Init();
    app.StepFrames(2);
    ASSERT_EQ(raised.size(), 1u);

    // A rotation: size and safe area change together.
    Screen::SetSize(960, 540);
    Screen::SetSafeArea({44, 21, 872, 519});
    EXPECT_EQ(ScreenUtility::Resolution(), Vec2(960, 540)) << "the resolution is read from the device";
    EXPECT_EQ(ScreenUtility::SafeArea(), (Rect{0, 0, 540, 960})) << "the tracked area waits for the frame";
    // The number is taken before the step, so the event has to carry exactly the next one.
    const std::uint64_t frame = Time::FrameCount();
    app.StepFrames(1);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[1], Vec2(960, 540));
    EXPECT_EQ(raisedInFrame[1], frame + 1) << "raised in the frame that followed the change";
    EXPECT_FALSE(raisedDuringLayout) << "listeners change rects before the layout pass, not during it";
    EXPECT_EQ(ScreenUtility::SafeArea(), (Rect{44, 21, 872, 519}));

    app.StepFrames(3);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(ScreenUtilityTest, ASafeAreaChangeWithoutResizeIsNotTracked) {
    ScreenUtility::Init();
    app.StepFrames(1);
    // The size stays 540 by 960, and only a size change makes the tracked area update.
    Screen::SetSafeArea({0, 30, 540, 930});
    app.StepFrames(2);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(ScreenUtility::SafeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_EQ(ScreenUtility::GetSafeArea(), (Rect{0, 30, 540, 930}));
}

TEST_F(ScreenUtilityTest, InitAgainStartsOverWithoutASecondCheck) {
    ScreenUtility::Init();
    app.StepFrames(1);
    ScreenUtility::Init();
    app.StepFrames(1);
    EXPECT_EQ(raised.size(), 2u) << "the tracked size went back to zero, so the screen is reported again";
    // The count goes from 1 after the first Init to 2 after the second and 3 after this resize.
    Screen::SetSize(600, 1000);
    app.StepFrames(1);
    EXPECT_EQ(raised.size(), 3u) << "one check per frame, however often Init ran";
}

TEST_F(ScreenUtilityTest, AfterShutdownNothingIsTracked) {
    ScreenUtility::Init();
    app.StepFrames(1);
    // Teardown calls Shutdown once more, so a second call has to be harmless.
    ScreenUtility::Shutdown();
    Screen::SetSize(600, 1000);
    app.StepFrames(2);
    EXPECT_EQ(raised.size(), 1u);
}

}  // namespace
}  // namespace orvia
