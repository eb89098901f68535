/*
 * Drives the loading spinner of a level preview by stepping frames and reading back its rotation
 * and the enabled flags of its two images. Time passes through StepFrames, so each expected angle
 * follows from a frame count: 75 frames are 1.25 s, a quarter of the five-second turn. The fixture
 * builds the spinner with its background; the last test assembles one by hand without it.
 */
#include "mainscreen/LoadingLevelPreview.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "mainscreen/LevelListTestSupport.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

class LoadingLevelPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Node* node = scene.AddNode("Loading", {400.0f, 300.0f});
        spinner = LoadingLevelPreview::Build(*node, 80.0f);
        scene.App().StepFrames(1);
    }

    float Turn() const { return spinner->ImageLoading()->GetNode()->Rotation(); }
    bool Shown() const { return spinner->ImageLoading()->Enabled() && spinner->Background()->Enabled(); }
    // Not the negation of Shown: with just one of the two images enabled both return false, so a
    // half-switched spinner fails either check.
    bool Hidden() const { return !spinner->ImageLoading()->Enabled() && !spinner->Background()->Enabled(); }

    testing::ListScene scene;
    LoadingLevelPreview* spinner = nullptr;
};

TEST_F(LoadingLevelPreviewTest, StartsHiddenAndStill) {
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(spinner->IsSpinning());
    EXPECT_TRUE(spinner->Animation().IsActive());
    EXPECT_FALSE(spinner->Animation().IsPlaying());
    scene.App().StepFrames(30);
    EXPECT_EQ(Turn(), 0.0f);
    EXPECT_TRUE(spinner->Enabled()) << "the component itself stays on";
}

TEST_F(LoadingLevelPreviewTest, TurnsOnceInFiveSecondsAtAnEvenPaceAndRewindsWhenHidden) {
    spinner->SetEnabled(true);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(spinner->IsSpinning());
    scene.App().StepFrames(75);  // 1.25 s
    EXPECT_NEAR(Turn(), -90.0f, 1.0f) << "clockwise, a quarter turn";
    scene.App().StepFrames(75);
    EXPECT_NEAR(Turn(), -180.0f, 1.0f) << "at an even pace";
    // 350 frames in all, about 5.8 s, so an animation that stopped after one turn would no longer
    // be playing.
    scene.App().StepFrames(200);  // past the first turn: it goes on
    EXPECT_TRUE(spinner->Animation().IsPlaying());

    spinner->SetEnabled(false);
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(spinner->IsSpinning());
    // Read before another frame is stepped, so SetEnabled(false) itself has to rewind the arc.
    EXPECT_NEAR(Turn(), 0.0f, 1e-3f) << "back where it started";
    scene.App().StepFrames(30);
    EXPECT_NEAR(Turn(), 0.0f, 1e-3f) << "and still";

    spinner->SetEnabled(true);
    scene.App().StepFrames(75);
    EXPECT_NEAR(Turn(), -90.0f, 1.0f) << "the next showing turns the same way";
}

TEST_F(LoadingLevelPreviewTest, WithoutABackgroundTheImageOfItsOwnNodeIsHidden) {
    Node* node = scene.AddNode("Plain", {200.0f, 200.0f});
    auto* own = node->AddComponent<Image>();
    Node* arc = node->CreateChild("Arc");
    auto* arcImage = arc->AddComponent<Image>();
    auto* plain = node->AddComponent<LoadingLevelPreview>();
    // Only the arc is given, so Background has to fall back to the Image on the component's own
    // node.
    plain->SetImages(arcImage);
    scene.App().StepFrames(1);
    EXPECT_EQ(plain->Background(), own);
    EXPECT_FALSE(own->Enabled());
    plain->SetEnabled(true);
    EXPECT_TRUE(own->Enabled());
    EXPECT_TRUE(arcImage->Enabled());
}

}  // namespace
}  // namespace orvia
