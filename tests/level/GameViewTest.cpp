/*
 * Checks the picture field from outside: how it fits a picture, where items land, which taps are
 * finds or misses, and what hints, restarts, clearing and window changes do to it. A test builds a
 * level in memory, opens it in a fresh scene and drives it with simulated touches and stepped
 * frames. The view answers through its Found and Error events, which the fixture gathers in two
 * lists. Those lists belong to the fixture and not to the scene, so a test that goes through
 * several scenes has to clear them between rounds. The last tests repeat the tapping with items
 * smaller than a fingertip.
 */
#include "level/GameView.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "input/PictureTesting.h"
#include "input/RectScaler.h"
#include "input/ScalableScroll.h"
#include "level/ErrorObject.h"
#include "level/HiddenLevelItem.h"
#include "level/HintPanel.h"
#include "level/MaskLevelItem.h"
#include "level/VanishedLevelItem.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using test::ItemAt;

// Positions given to the helpers are picture pixels from the top-left corner with y pointing down.
// The item nodes hold the same point with y negated, so pixel 663, 690 becomes local position 663,
// -690.
class GameViewTest : public ::testing::Test {
protected:
    // A wide picture with a lamp in the middle and a cup and a key to the left of it.
    void OpenPlain(std::vector<std::string> found = {}) {
        // The last argument of ItemAt goes with the kind of level: true for a plain one, false for
        // a vanishing one. The order of the list matters as well, since a test expects "cup" at
        // index 1.
        level = test::PlainLevel(Picture, {ItemAt("lamp", {1280.0f, 800.0f}, {160.0f, 200.0f}, true),
                                           ItemAt("cup", {900.0f, 700.0f}, {120.0f, 100.0f}, true),
                                           ItemAt("key", {1000.0f, 1100.0f}, {80.0f, 60.0f}, true)});
        Open(found);
    }

    void OpenVanishing(std::vector<std::string> found = {}) {
        // The items are placed in picture pixels, but the mask takes its node position directly,
        // which is why its y is already negative.
        level = test::VanishingLevel(Picture,
                                     {ItemAt("apple", {1280.0f, 800.0f}, {120.0f, 120.0f}, false),
                                      ItemAt("pear", {900.0f, 700.0f}, {100.0f, 140.0f}, false)},
                                     {MaskItem(test::BlankSprite({300.0f, 200.0f}), {1280.0f, -760.0f})});
        Open(found);
    }

    // The order counts here. The scene has to exist before its progress can be filled, and both
    // the found marks and the handlers must be in place before the level is opened, so that
    // opening sees the marks and nothing it raises is lost.
    void Open(const std::vector<std::string>& found) {
        NewScene();
        for (const std::string& id : found) {
            scene->progress.found[id] = true;
        }
        scene->view->Found += [this](const std::string& id) { finds.push_back(id); };
        scene->view->Error += [this](Vec2 position) { misses.push_back(position); };
        scene->Open(*level);
    }

    // Counts the markers below the view's node at this moment. One that has gone back to the pool
    // no longer counts.
    std::size_t Markers() const {
        std::vector<ErrorObject*> markers;
        scene->view->GetNode()->GetComponentsInChildren(markers);
        return markers.size();
    }

    // A new field in a new application (one application at a time: the old one goes first).
    test::PictureScene& NewScene() {
        // Without this reset the assignment below would construct the new scene while the old one
        // was still alive.
        scene.reset();
        scene = std::make_unique<test::PictureScene>();
        return *scene;
    }

    std::unique_ptr<test::PictureScene> scene;
    std::unique_ptr<LevelData> level;
    // Not cleared by NewScene or Open, so finds from an earlier scene stay until a test removes
    // them.
    std::vector<std::string> finds;
    // World positions as the Error event passes them, not screen points.
    std::vector<Vec2> misses;

    static constexpr Vec2 Picture{2560.0f, 1600.0f};
    // A picture pixel with no item near it.
    static constexpr Vec2 Empty{1500.0f, 400.0f};
};

// A picture is fitted inside the field unless it is wide. 1000 x 2000 is limited by the height,
// 1500 / 2000 = 0.75, which gives 750 x 1500. 1000 x 1000 is limited by the width, 1.08, which
// gives 1080 x 1080. 2000 x 1000 fills the height at 1.5 and becomes 3000 wide, of which the view
// shows 1080 and the rest is reached by scrolling.
TEST_F(GameViewTest, ThePictureIsFittedToTheViewAndCoversIt) {
    struct Case {
        const char* name;
        Vec2 picture;
        Vec2 originSize;
    };
    // The field is 1080 x 1500 canvas units.
    const Case cases[] = {
        {"upright, fitted inside", {1000.0f, 2000.0f}, {750.0f, 1500.0f}},
        {"wide, fitted to the height", {2000.0f, 1000.0f}, {1080.0f, 1500.0f}},
        {"square, fitted to the width", {1000.0f, 1000.0f}, {1080.0f, 1080.0f}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::PictureScene& fresh = NewScene();
        auto data = test::PlainLevel(row.picture, {});
        fresh.Open(*data);
        GameView& view = *fresh.view;
        EXPECT_NEAR(view.OriginSize().x, row.originSize.x, 1e-3f);
        EXPECT_NEAR(view.OriginSize().y, row.originSize.y, 1e-3f);
        EXPECT_EQ(view.GetNode()->Size(), view.OriginSize());
        // The parent size is that of the whole canvas, taller than the field's 1500, and it is the
        // limit up to which the view may grow when zoomed.
        EXPECT_EQ(view.ParentSize(), Vec2(1080.0f, 1920.0f));
        const Node& container = *view.GameContainer();
        EXPECT_EQ(container.Size(), row.picture);
        // The container keeps the picture's own pixel size and is only scaled, so the size seen is
        // the product of the two.
        const Vec2 shown = row.picture * container.LocalScale();
        EXPECT_GE(shown.x, row.originSize.x - 1e-3f);
        EXPECT_GE(shown.y, row.originSize.y - 1e-3f);
        // One axis has to match exactly. Without this check a picture scaled up too far on both
        // axes would still pass as covering the view.
        EXPECT_TRUE(std::abs(shown.x - row.originSize.x) < 1e-3f || std::abs(shown.y - row.originSize.y) < 1e-3f)
            << "it overflows on one axis at most";
        EXPECT_EQ(container.AnchoredPosition(), Vec2(0.0f)) << "centred";
    }
}

TEST_F(GameViewTest, TheViewGrowsWithTheZoomUntilItFillsItsParent) {
    test::PictureScene& fresh = NewScene();
    auto data = test::PlainLevel({1000.0f, 2000.0f}, {});
    fresh.Open(*data);
    // The origin size is 750 x 1500, so 1.2 gives 900 x 1800, still within the parent's 1080 x
    // 1920 on both axes.
    fresh.view->SetScale(1.2f);
    EXPECT_NEAR(fresh.view->GetNode()->Size().x, 900.0f, 1e-3f);
    EXPECT_NEAR(fresh.view->GetNode()->Size().y, 1800.0f, 1e-3f);
    // Twice the origin size would be 1500 x 3000; each axis stops at the parent's size instead.
    fresh.view->SetScale(2.0f);
    EXPECT_EQ(fresh.view->GetNode()->Size(), Vec2(1080.0f, 1920.0f));
}

TEST_F(GameViewTest, ItemsLandOnThePictureWhereThePackerPutThem) {
    struct Case {
        const char* name;
        bool isPlain;
    };
    for (const Case& row : {Case{"plain", true}, Case{"vanishing", false}}) {
        SCOPED_TRACE(row.name);
        test::PictureScene& fresh = NewScene();
        std::unique_ptr<LevelData> data;
        HiddenItem item = ItemAt("thing", {663.0f, 690.0f}, {100.0f, 80.0f}, row.isPlain);
        if (row.isPlain) {
            // The stored position of a plain item differs from the picture pixel passed to ItemAt.
            // Opening the level has to turn it back into that pixel, which the node position below
            // confirms.
            EXPECT_EQ(item.Position(), Vec2(100.0f, -50.0f)) << "the content format's own example";
            data = test::PlainLevel(Picture, {item});
        } else {
            data = test::VanishingLevel(Picture, {item});
        }
        fresh.Open(*data);
        HiddenLevelItem* object = fresh.view->FindItem("thing");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetNode()->LocalPosition(), Vec2(663.0f, -690.0f));
        EXPECT_EQ(object->GetNode()->Size(), Vec2(100.0f, 80.0f)) << "the sprite's native size";
        const Vec2 onScreen = fresh.ScreenOfItem("thing");
        const Vec2 expected = fresh.ScreenOfPicturePixel({663.0f, 690.0f});
        EXPECT_NEAR(onScreen.x, expected.x, 1e-3f);
        EXPECT_NEAR(onScreen.y, expected.y, 1e-3f);
        // Only a vanishing level may build the vanishing kind of item, so the cast must fail for
        // the plain row and succeed for the other.
        EXPECT_EQ(row.isPlain, dynamic_cast<VanishedLevelItem*>(object) == nullptr);
    }
}

TEST_F(GameViewTest, ATapOnAnItemFindsThatItem) {
    OpenPlain();
    ASSERT_EQ(scene->view->Items().size(), 3u);
    EXPECT_EQ(scene->view->Items()[1]->Index(), "cup") << "in the level data's order";
    // The item's whole rectangle counts, to its very corner.
    const Vec2 corner = scene->ScreenOfPicturePixel({900.0f - 58.0f, 700.0f + 48.0f});
    // The cup is 120 x 100, so its edges lie 60 and 50 pixels from its centre. The tap, 58 to the
    // left and 48 down, is two pixels inside the lower left corner.
    scene->touches.Tap(corner);
    EXPECT_EQ(finds, std::vector<std::string>{"cup"});
    EXPECT_TRUE(misses.empty());
    EXPECT_TRUE(scene->view->FindItem("cup")->IsFounded());
    EXPECT_FALSE(scene->view->FindItem("lamp")->IsFounded());
}

TEST_F(GameViewTest, ATapOnAFoundItemIsAMiss) {
    for (const bool isPlain : {true, false}) {
        SCOPED_TRACE(isPlain ? "plain" : "vanishing");
        // The lists still hold the first round's entries when the second one starts, and the
        // counts below are per round.
        finds.clear();
        misses.clear();
        test::PictureScene& fresh = NewScene();
        auto data = isPlain ? test::PlainLevel(Picture, {ItemAt("lamp", {1280.0f, 800.0f}, {160.0f, 200.0f}, true)})
                            : std::unique_ptr<LevelData>(test::VanishingLevel(
                                  Picture, {ItemAt("lamp", {1280.0f, 800.0f}, {160.0f, 200.0f}, false)}));
        fresh.view->Found += [this](const std::string& id) { finds.push_back(id); };
        fresh.view->Error += [this](Vec2 position) { misses.push_back(position); };
        fresh.Open(*data);
        // Computed once, before the find, so that both taps hit the same point whatever the find
        // does to the item afterwards.
        const Vec2 lamp = fresh.ScreenOfItem("lamp");
        fresh.touches.Tap(lamp);
        fresh.app.StepFrames(60);
        fresh.touches.Tap(lamp);
        EXPECT_EQ(finds, std::vector<std::string>{"lamp"});
        // The second tap must not vanish silently: a found item lets it through, and it counts as
        // a miss.
        EXPECT_EQ(misses.size(), 1u);
    }
}

TEST_F(GameViewTest, AMissShowsAMarkerUnderTheFingerForASecond) {
    OpenPlain();
    const Vec2 screen = scene->ScreenOfPicturePixel(Empty);
    scene->touches.Tap(screen);
    // An ASSERT, because misses[0] and markers[0] are read further down and would be out of range
    // if the tap had gone unnoticed.
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_TRUE(finds.empty());
    std::vector<ErrorObject*> markers;
    scene->view->GetNode()->GetComponentsInChildren(markers);
    ASSERT_EQ(markers.size(), 1u);
    Node* marker = markers[0]->GetNode();
    EXPECT_EQ(marker->Parent(), scene->view->GetNode());
    EXPECT_EQ(marker->LocalScale(), Vec2(GameView::ErrorObjectScale));
    const Vec2 markerScreen = test::PictureScene::ScreenCenterOf(*marker);
    EXPECT_NEAR(markerScreen.x, screen.x, 0.5f);
    EXPECT_NEAR(markerScreen.y, screen.y, 0.5f);
    // The event carries the marker's place in world coordinates, so a listener can put something
    // there without knowing the screen.
    const Vec2 world = misses[0];
    EXPECT_NEAR(marker->WorldPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(marker->WorldPosition().y, world.y, 1e-4f);

    // A second miss elsewhere half a second later: two markers, each gone a second after its tap.
    scene->app.StepFrames(29);
    scene->touches.Tap(scene->ScreenOfPicturePixel({1700.0f, 1300.0f}));
    EXPECT_EQ(Markers(), 2u);
    // 29 and 27 frames make 56, and the second tap takes a little time of its own, so the first
    // marker is just short of its sixty frames. The four frames that follow carry it past them.
    scene->app.StepFrames(27);
    EXPECT_EQ(Markers(), 2u) << "the first one is still there just before its second is up";
    scene->app.StepFrames(4);
    EXPECT_EQ(Markers(), 1u);
    // An expired marker goes back to the pool for reuse, so the idle count rises as the visible
    // count falls.
    EXPECT_EQ(Pool::IdleCount<ErrorObject>(), 1u);
    scene->app.StepFrames(31);
    EXPECT_EQ(Markers(), 0u);
    EXPECT_EQ(Pool::IdleCount<ErrorObject>(), 2u);
}

TEST_F(GameViewTest, ATwoFingerTapIsNoMiss) {
    OpenPlain();
    // Both points are free of items, so either finger alone would have produced a miss.
    scene->touches.TwoFingerTap(scene->ScreenOfPicturePixel(Empty), scene->ScreenOfPicturePixel({1700.0f, 1300.0f}));
    // Leaves time for a miss that is reported late to show up before the checks.
    scene->app.StepFrames(5);
    EXPECT_TRUE(misses.empty());
    EXPECT_EQ(Markers(), 0u);
}

TEST_F(GameViewTest, ATapWhileThePictureStillGlidesIsNeitherAFindNorAMiss) {
    OpenPlain();
    for (const bool onItem : {true, false}) {
        SCOPED_TRACE(onItem ? "on an item" : "on the picture");
        // Each round starts from the middle, because the glide of the round before has carried the
        // picture away.
        scene->Scroll().SetNormalizedPosition({0.5f, 0.5f});
        // A short, quick drag leaves the picture moving after the finger is up; the check that
        // follows makes sure of it.
        scene->touches.Drag({200.0f, 480.0f}, {260.0f, 480.0f}, 3);
        ASSERT_TRUE(scene->Scroll().IsMoving());
        const Vec2 target = onItem ? scene->ScreenOfItem("lamp") : scene->ScreenOfPicturePixel(Empty);
        // The target has to be on the 540 pixel wide screen. A tap beyond the edge would hit
        // nothing, and the checks below would pass for the wrong reason.
        ASSERT_GT(target.x, 0.0f);
        ASSERT_LT(target.x, 540.0f);
        scene->touches.Tap(target);
        EXPECT_TRUE(finds.empty());
        EXPECT_TRUE(misses.empty());
        EXPECT_EQ(Markers(), 0u);
        // Long enough for the glide to end before the next round or the final tap at rest.
        scene->app.StepFrames(120);
    }
    // At rest, the same tap finds.
    scene->Scroll().SetNormalizedPosition({0.5f, 0.5f});
    scene->app.StepFrames(2);
    ASSERT_FALSE(scene->Scroll().IsMoving());
    scene->touches.Tap(scene->ScreenOfItem("lamp"));
    EXPECT_EQ(finds, std::vector<std::string>{"lamp"});
}

TEST_F(GameViewTest, TapsAreIgnoredUntilThePinchingFingersAreUp) {
    OpenPlain();
    scene->touches.Down(0, {200.0f, 480.0f});
    scene->touches.Down(1, {340.0f, 480.0f});
    scene->app.StepFrames(3);
    // Neither finger has moved, and once this one is up the other is alone on the screen. Its
    // release looks like the end of an ordinary tap and must still not count as one.
    scene->touches.Up(0, {200.0f, 480.0f});
    scene->touches.Up(1, {340.0f, 480.0f});
    scene->app.StepFrames(3);
    EXPECT_TRUE(misses.empty());
    scene->touches.Tap(scene->ScreenOfPicturePixel(Empty));
    EXPECT_EQ(misses.size(), 1u) << "a tap after the pinch counts";
}

TEST_F(GameViewTest, OpeningShowsFoundItemsFoundAndNotTappable) {
    for (const bool isPlain : {true, false}) {
        SCOPED_TRACE(isPlain ? "plain" : "vanishing");
        test::PictureScene& fresh = NewScene();
        fresh.progress.found["lamp"] = true;
        auto data = isPlain ? test::PlainLevel(Picture, {ItemAt("lamp", {1280.0f, 800.0f}, {160.0f, 200.0f}, true),
                                                         ItemAt("cup", {900.0f, 700.0f}, {120.0f, 100.0f}, true)})
                            : std::unique_ptr<LevelData>(test::VanishingLevel(
                                  Picture, {ItemAt("lamp", {1280.0f, 800.0f}, {160.0f, 200.0f}, false),
                                            ItemAt("cup", {900.0f, 700.0f}, {120.0f, 100.0f}, false)}));
        fresh.Open(*data);
        // The state is read after a second and a half, so what counts is where the items settle
        // and not a passing moment of an animation.
        fresh.app.StepFrames(90);
        HiddenLevelItem& lamp = *fresh.view->FindItem("lamp");
        HiddenLevelItem& cup = *fresh.view->FindItem("cup");
        EXPECT_TRUE(lamp.IsFounded());
        EXPECT_FALSE(lamp.IsClickable());
        EXPECT_FALSE(cup.IsFounded());
        EXPECT_TRUE(cup.IsClickable());
        // The two kinds are opposites. A plain item's icon is invisible until the item is found,
        // while a vanishing item's icon is visible until then.
        EXPECT_FLOAT_EQ(lamp.Icon()->Alpha(), isPlain ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(cup.Icon()->Alpha(), isPlain ? 0.0f : 1.0f);
    }
}

TEST_F(GameViewTest, AVanishingLevelPutsItsScenerySpritesAboveTheItems) {
    OpenVanishing();
    ASSERT_EQ(scene->view->EnvironmentItems().size(), 1u);
    Node* mask = scene->view->EnvironmentItems()[0]->GetNode();
    EXPECT_EQ(mask->LocalPosition(), Vec2(1280.0f, -760.0f));
    EXPECT_EQ(mask->Size(), Vec2(300.0f, 200.0f));
    // The later sibling lies on top, so the mask has to come after the items in the container.
    EXPECT_GT(mask->SiblingIndex(), scene->view->FindItem("apple")->GetNode()->SiblingIndex());
    // The mask partly covers the apple, and a tap there still reaches the apple.
    scene->touches.Tap(scene->ScreenOfPicturePixel({1280.0f, 790.0f}));
    EXPECT_EQ(finds, std::vector<std::string>{"apple"});
}

TEST_F(GameViewTest, RestartMakesEveryItemFindableAgain) {
    OpenVanishing({"apple"});
    scene->touches.Tap(scene->ScreenOfItem("pear"));
    // Lets the find play out, so that Reset has a finished disappearance to undo in scale and
    // alpha, and not one that has barely begun.
    scene->app.StepFrames(90);
    scene->view->Reset();
    for (HiddenLevelItem* item : scene->view->Items()) {
        EXPECT_FALSE(item->IsFounded());
        EXPECT_TRUE(item->IsClickable());
        EXPECT_EQ(item->GetNode()->LocalScale(), Vec2(1.0f));
        EXPECT_FLOAT_EQ(item->Icon()->Alpha(), 1.0f);
    }
    scene->touches.Tap(scene->ScreenOfItem("pear"));
    // "pear" was reported once before the restart and once after it. "apple" came in as already
    // found, which raises no event, so it is missing here.
    EXPECT_EQ(finds, (std::vector<std::string>{"pear", "pear"}));
}

TEST_F(GameViewTest, AFindThroughTheHintVeilNeedsNoTapAndHidesNothingItself) {
    OpenPlain();
    // Called with an id and no touch at all, it still has to raise Found and mark the item,
    // exactly as a tap does.
    scene->view->FoundOnClick("key");
    EXPECT_EQ(finds, std::vector<std::string>{"key"});
    EXPECT_TRUE(scene->view->FindItem("key")->IsFounded());
    scene->view->SetFounded("no such item", true);  // ignored
}

TEST_F(GameViewTest, AHintZoomsOutFirstThenScrollsAndShowsTheVeil) {
    struct Case {
        const char* name;
        float scale;
        int framesBeforeVeil;  // at least
    };
    const Case cases[] = {{"at scale 1 at once", 1.0f, 0}, {"at 1.5 after zooming out", 1.5f, 15}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::PictureScene& fresh = NewScene();
        // The picture is shown at 1500 / 1600 = 0.9375, so the key at 300 lies about 281 canvas
        // units from the left edge. That is less than half the view's width of 1080, so it cannot
        // be brought to the middle and the scroll should end close to 0.
        auto data = test::PlainLevel(Picture, {ItemAt("key", {300.0f, 1100.0f}, {80.0f, 60.0f}, true)});
        fresh.Open(*data);
        if (row.scale > 1.0f) {
            fresh.Scaler().ZoomTowards(row.scale, {270.0f, 480.0f});
            // The zoom runs over several frames. The hint has to start from the full 1.5, or the
            // number of frames counted below would mean nothing.
            fresh.app.RunUntil([&] { return !fresh.Scaler().IsDesktopZooming(); });
        }
        fresh.view->ShowHint("key");
        int frames = 0;
        // The limit of 60 ends the loop if the veil never appears, so the test fails at the next
        // check instead of hanging.
        while (!fresh.view->HintShowed() && frames < 60) {
            fresh.app.StepFrames(1);
            ++frames;
        }
        EXPECT_TRUE(fresh.view->HintShowed());
        // Together with the next line this leaves a window of two frames: 0 to 2 at scale 1, and
        // 15 to 17 when the picture has to zoom out first.
        EXPECT_GE(frames, row.framesBeforeVeil);
        EXPECT_LE(frames, row.framesBeforeVeil + 2);
        EXPECT_EQ(fresh.Scaler().Scale(), 1.0f);
        EXPECT_EQ(fresh.view->HintPanel()->ShowedIndex(), "key");
        fresh.app.StepFrames(30);
        // The key sits near the picture's left edge, out of view from the middle.
        EXPECT_LT(fresh.Scroll().HorizontalNormalizedPosition(), 0.1f);
        const Vec2 key = fresh.ScreenOfItem("key");
        EXPECT_GT(key.x, 0.0f);
        EXPECT_LT(key.x, 540.0f);
    }
}

TEST_F(GameViewTest, MovingToAnItemBringsItIntoView) {
    // The outer two lie close to the picture's edges, where an item cannot be centred and merely
    // has to be visible.
    const float xs[] = {60.0f, 700.0f, 1280.0f, 1900.0f, 2500.0f};
    std::vector<HiddenItem> items;
    for (const float x : xs) {
        items.push_back(ItemAt("at " + std::to_string(static_cast<int>(x)), {x, 800.0f}, {100.0f, 100.0f}, true));
    }
    level = test::PlainLevel(Picture, items);
    NewScene().Open(*level);
    for (HiddenLevelItem* item : scene->view->Items()) {
        SCOPED_TRACE(item->Index());
        // Starts from the end of the picture away from the item: items left of 1280 from the right
        // end, the others from the left. Otherwise the item might be in view before anything has
        // moved.
        scene->Scroll().SetHorizontalNormalizedPosition(item->GetNode()->LocalPosition().x < 1280.0f ? 1.0f : 0.0f);
        scene->view->MoveToShowedItem(*item);
        scene->app.StepFrames(25);
        const Vec2 onScreen = scene->ScreenOfItem(item->Index());
        EXPECT_GT(onScreen.x, 0.0f);
        EXPECT_LT(onScreen.x, 540.0f);
        EXPECT_NEAR(scene->Content().AnchoredPosition().y, 0.0f, 1e-3f) << "vertically in the middle";
    }
}

TEST_F(GameViewTest, TransformToDefaultReturnsToScaleOneAndTheMiddle) {
    OpenPlain();
    scene->Scaler().ZoomTowards(1.7f, {100.0f, 300.0f});
    scene->app.RunUntil([&] { return !scene->Scaler().IsDesktopZooming(); });
    scene->Scroll().SetHorizontalNormalizedPosition(0.9f);
    std::vector<float> scales;
    // Added only after zooming in, so the list holds just the changes on the way back.
    scene->view->ScaleChange += [&](float scale) { scales.push_back(scale); };
    scene->view->TransformToDefault();
    scene->app.StepFrames(20);
    EXPECT_EQ(scene->Scaler().Scale(), 1.0f);
    EXPECT_NEAR(scene->Scroll().HorizontalNormalizedPosition(), 0.5f, 1e-3f);
    // An ASSERT, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(scales.empty()) << "the zoom's changes reach the field's listeners";
    EXPECT_EQ(scales.back(), 1.0f);
}

TEST_F(GameViewTest, ClearReturnsEveryObjectToThePool) {
    OpenVanishing();
    scene->view->Clear();
    EXPECT_TRUE(scene->view->Items().empty());
    EXPECT_TRUE(scene->view->EnvironmentItems().empty());
    // Two items and one mask are what OpenVanishing placed, so these counts mean that nothing was
    // destroyed or left behind.
    EXPECT_EQ(Pool::IdleCount<VanishedLevelItem>(), 2u);
    EXPECT_EQ(Pool::IdleCount<MaskLevelItem>(), 1u);
    EXPECT_EQ(scene->view->ItemsContainer()->ChildCount(), 0u);
}

TEST_F(GameViewTest, MarkingHighlightsOnlyUnfoundItems) {
    OpenPlain({"lamp"});
    // The lamp was found before the level opened, so marking passes it over while the cup is
    // highlighted.
    scene->view->MarkItems(true);
    EXPECT_FALSE(scene->view->FindItem("lamp")->IsMarked());
    EXPECT_TRUE(scene->view->FindItem("cup")->IsMarked());
    scene->view->MarkItems(false);
    EXPECT_FALSE(scene->view->FindItem("cup")->IsMarked());
}

}  // namespace
}  // namespace orvia

namespace orvia {
namespace {

TEST_F(GameViewTest, AResizedWindowFitsThePictureAgainAtScaleOne) {
    OpenPlain();
    scene->Scaler().ZoomTowards(1.6f, {270.0f, 480.0f});
    // Lets the zoom begin, so that the wait below does not end before it has started.
    scene->app.StepFrames(1);
    scene->app.RunUntil([&] { return !scene->Scaler().IsDesktopZooming(); });
    Node* canvas = scene->canvas;
    const Vec2 before = canvas->Size();
    // A wider window: with the canvas matching width and height halfway, the canvas changes on
    // both axes.
    Screen::SetSize(720, 960);
    // Gives the canvas, and then the view that depends on it, time to take the new size.
    scene->app.StepFrames(3);
    const Vec2 after = canvas->Size();
    // If the canvas had kept its size, the checks that follow would hold without any refitting.
    ASSERT_NE(after, before);
    // The zoom of 1.6 is dropped: the picture is fitted afresh instead of keeping a scale chosen
    // for the old size.
    EXPECT_EQ(scene->Scaler().Scale(), 1.0f);
    EXPECT_EQ(scene->view->ParentSize(), after);
    // The wide picture fills the height the view has now: its old 1500 plus what the canvas gained.
    EXPECT_NEAR(scene->view->OriginSize().y, 1500.0f + (after.y - before.y), 0.01f);
    EXPECT_NEAR(scene->view->GetNode()->Size().y, scene->view->OriginSize().y, 0.01f);
    // Height decides the scale of the wide picture. Before the change it was 1500 / 1600 = 0.9375;
    // now the new height is divided by the same 1600.
    EXPECT_NEAR(scene->Content().LocalScale().x, scene->view->OriginSize().y / Picture.y, 1e-5f);
    // Taps still land on the items.
    scene->touches.Tap(scene->ScreenOfItem("cup"));
    EXPECT_EQ(finds, std::vector<std::string>{"cup"});
}

// --- Finger-sized items -------------------------------------------------------------------------

// Small items, one alone and two close together, on the wide picture. At the default 160 dpi the
// picture shows 0.47 screen pixels per picture pixel: these items are about 2 mm across.
class GameViewFingerTest : public GameViewTest {
protected:
    // Opens a new scene each time, so the items are unfound again, but finds and misses keep what
    // they hold.
    void OpenSmall() {
        level = test::PlainLevel(Picture, {ItemAt("pin", {1500.0f, 800.0f}, {30.0f, 30.0f}, true),
                                           ItemAt("left", {1400.0f, 1200.0f}, {30.0f, 30.0f}, true),
                                           ItemAt("right", {1480.0f, 1200.0f}, {30.0f, 30.0f}, true)});
        Open({});
    }
    // The screen point `millimetres` to the right of a picture pixel.
    Vec2 Beside(Vec2 pixel, float millimetres) const {
        // The distance is measured on the glass, so it does not depend on the picture's scale. A
        // negative value goes to the left.
        return scene->ScreenOfPicturePixel(pixel) + Vec2(millimetres * Screen::PixelsPerMillimetre(), 0.0f);
    }
};

TEST_F(GameViewFingerTest, ATapAFewMillimetresBesideASmallItemFindsIt) {
    struct Case {
        float millimetres;
        bool finds;
    };
    // At 160 dpi a millimetre is about 6.3 pixels, so 3 mm are 19 screen pixels or about 40
    // picture pixels, far outside the item's half width of 15 and still a find. 4.5 mm are about
    // 60 picture pixels and out of reach.
    for (const Case c : {Case{3.0f, true}, Case{-3.0f, true}, Case{4.5f, false}}) {
        SCOPED_TRACE(c.millimetres);
        OpenSmall();
        scene->touches.Tap(Beside({1500.0f, 800.0f}, c.millimetres));
        EXPECT_EQ(finds, c.finds ? std::vector<std::string>{"pin"} : std::vector<std::string>{});
        EXPECT_EQ(misses.size(), c.finds ? 0u : 1u) << "outside the finger's reach it is a miss";
        // Only the touch target is enlarged; the node must keep its 30 x 30, or the item would be
        // drawn bigger.
        EXPECT_EQ(scene->view->FindItem("pin")->GetNode()->Size(), Vec2(30.0f)) << "drawn as before";
        finds.clear();
        misses.clear();
    }
}

TEST_F(GameViewFingerTest, ATapBetweenTwoItemsFindsTheNearerOne) {
    // The two are 80 picture pixels apart, their touch targets overlap in between; "right" lies
    // above "left" (added later), so only the distance decides.
    struct Case {
        float pictureX;
        const char* found;
    };
    // The halfway point is 1440. 1432 is 32 pixels from "left" and 48 from "right", so "left"
    // wins; 1450 is 50 and 30 away, so "right" wins, even though both are in reach.
    for (const Case c : {Case{1425.0f, "left"}, Case{1432.0f, "left"}, Case{1450.0f, "right"}, Case{1460.0f, "right"}}) {
        SCOPED_TRACE(c.pictureX);
        OpenSmall();
        scene->touches.Tap(scene->ScreenOfPicturePixel({c.pictureX, 1200.0f}));
        EXPECT_EQ(finds, std::vector<std::string>{c.found});
        finds.clear();
    }
}

TEST_F(GameViewFingerTest, AFoundItemGivesUpItsTouchTargetToItsNeighbour) {
    OpenSmall();
    scene->touches.Tap(scene->ScreenOfPicturePixel({1400.0f, 1200.0f}));
    ASSERT_EQ(finds, std::vector<std::string>{"left"});
    // Now nearer the found one than the other, but within the other's reach.
    scene->touches.Tap(scene->ScreenOfPicturePixel({1435.0f, 1200.0f}));
    // The tap at 1435 was 35 pixels from the found item and 45 from the other. Those 45 are about
    // 21 screen pixels or 3.3 mm, still in reach, so the find goes to "right" and not to the
    // nearer item that is already found.
    EXPECT_EQ(finds, (std::vector<std::string>{"left", "right"}));
}

}  // namespace
}  // namespace orvia
