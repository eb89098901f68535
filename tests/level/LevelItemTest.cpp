/*
 * Checks the two kinds of items a player looks for in a picture: plain ones, which stay invisible
 * until found, and vanishing ones, which are drawn until found and then shrink away. Items come
 * from the pool, get their data and found state through SetData, and play the claim animation
 * after SetFounded(true) as frames are stepped. The tests look at an item before, during and after
 * that animation, when the find is taken back, and after its return to the pool.
 */
#include "level/HiddenLevelItem.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "input/PictureTesting.h"
#include "level/MaskLevelItem.h"
#include "level/VanishedLevelItem.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvia {
namespace {

using test::ItemAt;

// Item objects taken from the pool under the field's item container, animated frame by frame.
class LevelItemTest : public ::testing::Test {
protected:
    LevelItemTest() {
        // Kept as a member because the scene opens it by reference. Tests add their own items to
        // the field through Take.
        level = test::VanishingLevel({2560.0f, 1600.0f}, {}, {});
        scene.Open(*level);
    }

    // Takes an item of the wanted kind and fills it at once, since a pooled object carries no data
    // of its own. The last argument of ItemAt is false for vanishing items and true for the
    // others. The pool keeps ownership of the returned object.
    template <typename T>
    T& Take(bool isFounded = false) {
        T* item = Pool::Get<T>(scene.view->ItemsContainer());
        item->SetData(ItemAt("bell", {640.0f, 400.0f}, {120.0f, 80.0f}, !std::is_same_v<T, VanishedLevelItem>),
                      isFounded, GameView::Offset);
        return *item;
    }

    // Steps through the animation, noting the largest scale it reached.
    float PlayOut(HiddenLevelItem& item, int frames) {
        // Reads the scale after each frame, so it can miss the exact peak between two frames;
        // callers therefore compare with a tolerance.
        float largest = 0.0f;
        for (int i = 0; i < frames; ++i) {
            scene.app.StepFrames(1);
            largest = std::max(largest, item.GetNode()->LocalScale().x);
        }
        return largest;
    }

    test::PictureScene scene;
    std::unique_ptr<LevelData> level;
};

TEST_F(LevelItemTest, AnUnfoundPlainItemIsInvisibleButTappable) {
    HiddenLevelItem& item = Take<HiddenLevelItem>();
    EXPECT_FALSE(item.IsFounded());
    // Hidden through zero alpha and not by switching the node off, because the item must still
    // take taps.
    EXPECT_FLOAT_EQ(item.Icon()->Alpha(), 0.0f);
    EXPECT_TRUE(item.IsClickable());
    EXPECT_EQ(item.GetNode()->Size(), Vec2(120.0f, 80.0f));
    EXPECT_EQ(item.Index(), "bell");
    EXPECT_EQ(item.RectArea(), item.GetNode());
}

TEST_F(LevelItemTest, ClaimingAPlainItemPopsItIntoView) {
    HiddenLevelItem& item = Take<HiddenLevelItem>();
    item.SetFounded(true);
    EXPECT_TRUE(item.IsFounded());
    // Refused from the moment of the claim, before the animation has played, so an item cannot be
    // claimed twice.
    EXPECT_FALSE(item.IsClickable());
    ASSERT_NE(item.Effect(), nullptr);
    EXPECT_TRUE(item.Effect()->ActiveSelf()) << "the burst plays";
    // 45 frames cover the whole claim: the scale is back at exactly 1 and the burst is switched
    // off by then.
    const float largest = PlayOut(item, 45);
    EXPECT_NEAR(largest, HiddenLevelItem::ClaimPopScale, 0.02f);
    EXPECT_EQ(item.GetNode()->LocalScale(), Vec2(1.0f));
    EXPECT_FLOAT_EQ(item.Icon()->Alpha(), 1.0f);
    EXPECT_FALSE(item.Effect()->ActiveSelf()) << "the burst is over";
}

TEST_F(LevelItemTest, ClaimingAVanishingItemPopsItAboveTheSceneryAndShrinksItAway) {
    VanishedLevelItem& item = Take<VanishedLevelItem>();
    // Stands for the scenery in the same container, so the two sibling indices can be compared.
    MaskLevelItem* mask = Pool::Get<MaskLevelItem>(scene.view->ItemsContainer());
    mask->SetData(MaskItem(test::BlankSprite({200.0f, 200.0f}), {640.0f, -400.0f}));
    EXPECT_FLOAT_EQ(item.Icon()->Alpha(), 1.0f) << "unfound, it is drawn over the picture";
    // The item's y of 400 becomes -400 in the container, and the offset passed to SetData is not
    // added.
    EXPECT_EQ(item.GetNode()->LocalPosition(), Vec2(640.0f, -400.0f)) << "no shift for vanishing items";

    item.SetFounded(true);
    EXPECT_FALSE(item.IsClickable());
    // Later siblings are drawn over earlier ones, so the claimed item must have moved past the
    // mask.
    EXPECT_GT(item.GetNode()->SiblingIndex(), mask->GetNode()->SiblingIndex());
    const float largest = PlayOut(item, 70);
    EXPECT_NEAR(largest, VanishedLevelItem::PopScale, 0.02f);
    EXPECT_EQ(item.GetNode()->LocalScale(), Vec2(0.0f));
    EXPECT_FLOAT_EQ(item.Icon()->Alpha(), 0.0f);

    // Taking the find back after the animation has ended must undo the zero scale as well as the
    // alpha.
    item.SetFounded(false);
    EXPECT_EQ(item.GetNode()->LocalScale(), Vec2(1.0f));
    EXPECT_FLOAT_EQ(item.Icon()->Alpha(), 1.0f);
    EXPECT_TRUE(item.IsClickable());
}

TEST_F(LevelItemTest, ARestartDuringTheClaimLeavesTheItemUnfound) {
    for (const bool vanishing : {false, true}) {
        SCOPED_TRACE(vanishing ? "vanishing" : "plain");
        // The cast gives both branches one type, as the conditional operator needs to yield a
        // reference to the base class.
        HiddenLevelItem& item = vanishing ? static_cast<HiddenLevelItem&>(Take<VanishedLevelItem>())
                                          : Take<HiddenLevelItem>();
        item.SetFounded(true);
        // Stops partway through the claim. The 60 frames after the reset bring the total to 70, as
        // many as the full vanishing animation gets above, so an animation still running would
        // show in the scale.
        scene.app.StepFrames(10);
        item.SetFounded(false);
        scene.app.StepFrames(60);
        EXPECT_EQ(item.GetNode()->LocalScale(), Vec2(1.0f)) << "the animation is gone with the find";
        EXPECT_FLOAT_EQ(item.Icon()->Alpha(), vanishing ? 1.0f : 0.0f);
        EXPECT_TRUE(item.IsClickable());
    }
}

TEST_F(LevelItemTest, AReleasedItemComesBackCleanAndDeaf) {
    HiddenLevelItem& item = Take<HiddenLevelItem>();
    int clicks = 0;
    item.Click += [&](const std::string&) { ++clicks; };
    item.SetMarked(true);
    item.SetFounded(true);
    // Released in the middle of the claim, so the pool has to clean up a running animation too.
    scene.app.StepFrames(5);
    Pool::Release(&item);
    // The reference stays usable after the release, because the pool keeps the object for reuse
    // instead of destroying it.
    EXPECT_FALSE(item.Click.HasSubscribers());
    EXPECT_FALSE(item.IsMarked());
    EXPECT_EQ(item.GetNode()->LocalScale(), Vec2(1.0f));
    EXPECT_EQ(item.Icon()->GetSprite(), nullptr) << "no texture kept alive by a pooled object";
    HiddenLevelItem& again = Take<HiddenLevelItem>();
    // Makes sure the checks below look at the reused object and not at a fresh one, which would be
    // clean anyway.
    EXPECT_EQ(&again, &item);
    EXPECT_FALSE(again.IsFounded());
    EXPECT_FLOAT_EQ(again.Icon()->Alpha(), 0.0f);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace orvia
