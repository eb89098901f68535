/*
 * Follows the zoom tutorial through visits to a level: a countdown, a pulsing hand, and a zoom
 * that hides the hand and is counted in the stored progress. The tests open and leave levels, let
 * seconds pass and compare the events heard, the idle hands in the pool and the stored totals. A
 * second, parameterized fixture checks how the stored completion value is read, using a folder of
 * its own.
 */
#include "input/ZoomFlow.h"

#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "input/TutorialData.h"
#include "input/ZoomTutorialTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::FramesPerSecond;

class ZoomFlowTest : public test::ZoomTutorialFixture {};

TEST_F(ZoomFlowTest, TheHandShowsAfterTenSecondsAndAZoomHidesItAndCountsOnce) {
    Open();
    EXPECT_EQ(events, (std::vector<std::string>{"completed none", "started zoom"}));
    Seconds(9.0f);
    EXPECT_EQ(Hand(), nullptr) << "not before ten seconds";
    // Eleven seconds in all, which leaves a second to spare after the ten-second mark.
    Seconds(2.0f);
    ZoomHandView* hand = Hand();
    ASSERT_NE(hand, nullptr);
    Node* node = hand->Transform();
    EXPECT_EQ(node->Parent(), screen->GameContainer());
    const Vec2 field = screen->GameContainer()->Size();
    EXPECT_EQ(node->AnchoredPosition(), Vec2(field.x * 0.25f, field.y * 0.25f - 1.0f));
    EXPECT_TRUE(hand->IsPlaying());

    Zoom();
    // The hand is returned to the pool after its hiding animation, so the wait covers that and a
    // little more.
    Seconds(ZoomHandView::HideSeconds + 0.1f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u) << "the hand went back to the pool";
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1);
    EXPECT_FALSE(TutorialData::IsZoomTutorialComplete());
    EXPECT_EQ(TutorialManager::Flow(), nullptr);
    EXPECT_EQ(events.back(), "completed zoom");

    Zoom();
    // Longer than the whole countdown, so a second hand would have had time to appear.
    Seconds(12.0f);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1) << "later zooms of the visit count nothing";
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u) << "and show no hand";
}

TEST_F(ZoomFlowTest, TheHandGrowsInAndPulsesUntilHidden) {
    Open();
    Seconds(9.5f);
    // The countdown ticks once a second: find the frame the hand appears in.
    ASSERT_TRUE(app->RunUntil([this] { return Hand() != nullptr; }, 2 * FramesPerSecond));
    // Found in the frame it appears, so the times below run from the start of the growth and can
    // be matched to points of the animation.
    Node* node = Hand()->Transform();
    EXPECT_LT(node->LocalScale().x, 0.1f) << "it starts from nothing";
    Seconds(ZoomHandView::AppearSeconds);
    EXPECT_NEAR(node->LocalScale().x, 1.0f, 0.05f);
    Seconds(ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, ZoomHandView::PulseScale, 0.05f);
    Seconds(ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, 1.0f, 0.05f);
    // Three halves from the resting size: up, down and up again, ending at the large size.
    Seconds(3 * ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, ZoomHandView::PulseScale, 0.05f) << "it keeps pulsing";
}

TEST_F(ZoomFlowTest, ZoomingBeforeTenSecondsShowsNoHandAndCounts) {
    Open();
    Seconds(3.0f);
    Zoom();
    // With the first three seconds this passes the ten-second mark, so a countdown that survived
    // the zoom would show its hand.
    Seconds(12.0f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 0u) << "no hand was ever taken";
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1);
}

TEST_F(ZoomFlowTest, LeavingWithoutZoomingPutsTheHandBackAndCountsNothing) {
    Open();
    Seconds(11.0f);
    ASSERT_NE(Hand(), nullptr);
    // Cleared so that the first entry below is the first thing heard on leaving.
    events.clear();
    Leave();
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 0);
    // The event tells that the flow ended, not that the visit counted: the total above is still 0.
    EXPECT_EQ(events.front(), "completed zoom") << "observers hear the stopped flow";
    EXPECT_EQ(TutorialManager::Flow(), nullptr);

    Open();
    EXPECT_EQ(events.back(), "started zoom") << "the tutorial runs again in the next level";
}

TEST_F(ZoomFlowTest, LeavingWhileTheHandHidesReleasesItOnce) {
    Open();
    Seconds(11.0f);
    ASSERT_NE(Hand(), nullptr);
    Zoom();
    Leave();
    // Gives the hiding animation time to run out after the level is left. Both could hand the view
    // back, and exactly one may be idle.
    Seconds(1.0f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u);
}

TEST_F(ZoomFlowTest, TheSecondCountedVisitCompletesTheTutorialForGood) {
    // Starts as if one visit had already counted, so a single zoom reaches the second.
    TutorialData::SetTotalCompletedZoomTutorial(1);
    Open();
    Zoom();
    Seconds(0.5f);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 2);
    EXPECT_TRUE(TutorialData::IsZoomTutorialComplete());
    // Read from the store directly, because completion has to be saved as 1 and not merely
    // reported.
    EXPECT_EQ(PreferenceStore::GetInt(TutorialData::IsZoomTutorialCompleteKey), 1);
    Leave();
    events.clear();
    Open();
    Seconds(12.0f);
    EXPECT_EQ(TutorialManager::Flow(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"completed none"})) << "no flow starts any more";
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 0u);
}

struct StoredCase {
    const char* name;
    // Empty means that the key is never written, which is a different case from a stored 0.
    std::optional<int> stored;
    bool complete;
};

class TutorialDataTest : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override {
        // Unloaded before the folder changes, so values held from an earlier test do not carry
        // over into this one.
        PreferenceStore::Unload();
        Paths::SetDataDir(data.Path());
    }
    void TearDown() override {
        // Runs before `data` is destroyed, so the store lets go while its folder still exists.
        PreferenceStore::Unload();
        Paths::SetDataDir({});
    }

    testing::TempFolder data;
};

TEST_P(TutorialDataTest, IsCompleteExactlyWhenTheStoredValueIsOne) {
    if (GetParam().stored) {
        PreferenceStore::SetInt(TutorialData::IsZoomTutorialCompleteKey, *GetParam().stored);
    }
    // The stored 2 must read as not complete: the value is compared with 1, not tested for being
    // non-zero.
    EXPECT_EQ(TutorialData::IsZoomTutorialComplete(), GetParam().complete);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 0) << "a missing total reads as 0";
}

// The last argument turns each row's name into the test's name, so the names must be unique and
// limited to characters allowed there.
INSTANTIATE_TEST_SUITE_P(ZoomTutorial, TutorialDataTest,
                         ::testing::Values(StoredCase{"Missing", std::nullopt, false}, StoredCase{"One", 1, true},
                                           StoredCase{"Two", 2, false}, StoredCase{"Zero", 0, false}),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia
