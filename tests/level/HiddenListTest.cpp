/*
 * Checks the strip of icons that shows which items are still to be found: how it lays icons out,
 * how a found one animates away, and how the strip behaves when cleared, refilled or destroyed
 * meanwhile. Each test fills a strip on a real canvas, steps frames by hand and looks at the icons
 * between steps, so time here means a number of frames. Icons come from the shared Pool and go
 * back to it, which lets the idle count tell whether an icon was released, and how many times. The
 * fixture must reset the pool and the resources path because both outlive a single test.
 */
#include "level/HiddenListView.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "level/HiddenListItem.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <SDL_surface.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Ids = std::vector<std::string>;

// 0.5 s of animation at 60 frames per second.
constexpr int FoundFrames = 30;

// The sprite takes over the texture, and the surface is freed as soon as the texture has been made
// from it. The shade sets the red channel alone.
std::shared_ptr<const Sprite> IconSprite(Uint8 shade) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 136, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, shade, 120, 200, 255));
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    return Sprite::Create(std::move(texture));
}

// A strip on a canvas, its icons from a pool that makes them on demand.
class HiddenListTest : public ::testing::Test {
protected:
    // The pool's settings file, the resources path and the icon template are all in place before
    // Pool::Init. With a pre-pool count of 0 the pool starts empty, so the exact idle counts in
    // the tests come from released icons alone.
    HiddenListTest() {
        testing::WriteText(resources / "UI/Pool.json",
                           R"({ "_objects": [ { "Element": "HiddenListItem", "PrePoolCount": 0 } ] })");
        Paths::SetResourcesDir(resources.Path());
        Pool::Reset();
        Pool::RegisterTemplate<HiddenListItem>(HiddenListItem::TemplateName, &HiddenListItem::Build);
        Pool::Init();

        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        Node* canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetReferenceResolution(Theme::ReferenceResolution);
        Node* node = canvas->CreateChild("Strip");
        node->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        node->SetPivot({0.5f, 0.0f});
        // The anchors stretch the strip along the bottom edge, so these offsets leave 24 units
        // free at either side and make it 200 units high, from 200 to 400.
        node->SetOffsets({24.0f, 200.0f}, {-24.0f, 400.0f});
        strip = HiddenListView::Build(*node);
        app.StepFrames(1);
    }

    // This body runs before the members are destroyed, so the pool is emptied while the
    // application is still alive.
    ~HiddenListTest() override {
        Pool::Reset();
        Paths::SetResourcesDir({});
    }

    // The count grows with each icon added, so on an empty strip the shades run 0, 40, 80. From
    // the eighth icon on the cast wraps: 40 * 7 = 280 becomes 24.
    void Fill(const Ids& ids) {
        for (const auto& id : ids) {
            strip->AddItem(id, IconSprite(static_cast<Uint8>(40 * strip->Count())));
        }
    }

    // Declared before the application, so the folder is removed after the application has gone.
    testing::TempFolder resources;
    test::TestApplication app;
    // Not owned: the strip belongs to its node in the scene.
    HiddenListView* strip = nullptr;
};

TEST_F(HiddenListTest, IconsTakeTheirPlacesInTheOrderTheyAreAddedWithinTheSameFrame) {
    Fill({"lamp", "cat", "kettle"});
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "cat", "kettle"}));
    EXPECT_EQ(strip->Count(), 3u);

    // No frame has run since: the row was laid out by AddItem itself.
    const float first = strip->Item("lamp")->GetNode()->AnchoredPosition().x;
    const float second = strip->Item("cat")->GetNode()->AnchoredPosition().x;
    const float third = strip->Item("kettle")->GetNode()->AnchoredPosition().x;
    EXPECT_GT(first, 0.0f);
    // The gaps must be equal, and the next check makes each at least an icon wide, so neighbours
    // do not overlap.
    EXPECT_FLOAT_EQ(second - first, third - second);
    EXPECT_GE(second - first, HiddenListItem::IconSize);
    for (const char* id : {"lamp", "cat", "kettle"}) {
        const HiddenListItem* icon = strip->Item(id);
        EXPECT_EQ(icon->GetNode()->Size(), Vec2(HiddenListItem::IconSize)) << id;
        EXPECT_FLOAT_EQ(icon->GetNode()->LocalScale().x, 1.0f) << id;
        EXPECT_FLOAT_EQ(icon->GetImage()->Alpha(), 1.0f) << id;
        EXPECT_NE(icon->GetImage()->GetSprite(), nullptr) << id;
    }
}

TEST_F(HiddenListTest, AFoundIconShrinksAndFadesForHalfASecondThenLeavesAndTheRowClosesTheGap) {
    Fill({"lamp", "cat", "kettle"});
    app.StepFrames(1);
    HiddenListItem* cat = strip->Item("cat");
    const float catPlace = cat->GetNode()->AnchoredPosition().x;
    Task<> found = strip->PlayFoundAnimation("cat");

    // Frame 15 of 30. The wide bounds on alpha below accept any reasonable easing curve but not a
    // jump at either end.
    app.StepFrames(FoundFrames / 2);
    EXPECT_TRUE(cat->IsAnimating());
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "cat", "kettle"})) << "still in the strip while it animates";
    const float alpha = cat->GetImage()->Alpha();
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);

    // Frame 28 of 30: nearly gone, yet the task must still be pending. The wait below then allows
    // up to 4 frames, so the end may fall a frame or two off the exact half second.
    app.StepFrames(FoundFrames / 2 - 2);
    EXPECT_FALSE(found.IsCompleted());
    EXPECT_LT(cat->GetNode()->LocalScale().x, 0.5f);
    ASSERT_TRUE(app.RunUntil([&] { return found.IsCompleted(); }, 4));
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "kettle"}));
    EXPECT_EQ(strip->Item("cat"), nullptr);
    // The old pointer can still be read because a released icon is kept under the pool's root, not
    // destroyed.
    EXPECT_EQ(cat->GetNode()->Parent(), Pool::Root()) << "the icon went back to the pool";
    EXPECT_EQ(Pool::IdleCount<HiddenListItem>(), 1u);

    // Unlike adding, closing the gap is given one frame before the positions are compared.
    app.StepFrames(1);
    EXPECT_FLOAT_EQ(strip->Item("kettle")->GetNode()->AnchoredPosition().x, catPlace);
}

TEST_F(HiddenListTest, ARestartDuringTheAnimationKeepsTheNewIconOfTheSameItem) {
    Fill({"lamp", "cat"});
    app.StepFrames(1);
    HiddenListItem* old = strip->Item("cat");
    Task<> found = strip->PlayFoundAnimation("cat");
    // A third of the way in, so the icon is already partly shrunk and faded when it is released.
    // Reuse has to restore its scale and alpha.
    app.StepFrames(10);

    strip->Clear();
    EXPECT_EQ(strip->Count(), 0u);
    EXPECT_EQ(Pool::IdleCount<HiddenListItem>(), 2u);
    Fill({"lamp", "cat"});
    // The pool hands out the icon released last first, so the same object may come back.
    HiddenListItem* fresh = strip->Item("cat");
    ASSERT_NE(fresh, nullptr);

    // The old animation had 20 frames left, so 35 are enough for it to do its damage if it still
    // held the icon: shrink the new one or take it out of the strip.
    app.StepFrames(FoundFrames + 5);
    EXPECT_TRUE(found.IsCompleted());
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "cat"}));
    EXPECT_EQ(strip->Item("cat"), fresh);
    EXPECT_FLOAT_EQ(fresh->GetNode()->LocalScale().x, 1.0f) << "the old animation no longer runs";
    EXPECT_FLOAT_EQ(fresh->GetImage()->Alpha(), 1.0f);
    EXPECT_FALSE(fresh->IsAnimating());
    EXPECT_EQ(fresh->GetNode()->Parent(), strip->ItemContainer());
    (void)old;
}

TEST_F(HiddenListTest, AnimationsForUnknownOrRepeatedIdsTakeOutNothingElse) {
    Fill({"lamp", "cat", "kettle"});
    app.StepFrames(1);

    Task<> unknown = strip->PlayFoundAnimation("violin");
    EXPECT_TRUE(unknown.IsCompleted()) << "nothing to animate";

    // Asked twice (the debug command finds every item, found ones included): the second run
    // takes over the icon and removes it once.
    Task<> first = strip->PlayFoundAnimation("cat");
    app.StepFrames(10);
    Task<> second = strip->PlayFoundAnimation("cat");
    // The second run starts at frame 10 and gets 35 frames, enough for a full run of its own. Both
    // tasks must complete, so the caller of the replaced run is not left waiting.
    ASSERT_TRUE(app.RunUntil([&] { return first.IsCompleted() && second.IsCompleted(); }, FoundFrames + 5));
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "kettle"}));
    // An idle count of 1 shows that the icon was not released twice.
    EXPECT_EQ(Pool::IdleCount<HiddenListItem>(), 1u);

    // After it has left, asking again does nothing.
    Task<> late = strip->PlayFoundAnimation("cat");
    EXPECT_TRUE(late.IsCompleted());
    EXPECT_EQ(strip->Ids(), (Ids{"lamp", "kettle"}));
}

TEST_F(HiddenListTest, ClearReleasesEveryIconAndARebuiltStripStartsFresh) {
    Fill({"lamp", "cat", "kettle"});
    app.StepFrames(1);
    strip->Clear();
    EXPECT_TRUE(strip->Ids().empty());
    EXPECT_EQ(strip->ItemContainer()->ChildCount(), 0u);
    EXPECT_EQ(Pool::IdleCount<HiddenListItem>(), 3u);

    Fill({"kettle", "lamp"});
    EXPECT_EQ(strip->Ids(), (Ids{"kettle", "lamp"}));
    // Three icons were idle and two were taken, which leaves one. Newly built icons would have
    // left all three idle.
    EXPECT_EQ(Pool::IdleCount<HiddenListItem>(), 1u) << "icons are reused";
}

TEST_F(HiddenListTest, TheEmptiedStripFadesOutAndIconsAddedLaterShowItAtOnce) {
    // The fade length follows the view's own constant, so the frame counts below keep up when it
    // changes.
    const int fadeFrames = static_cast<int>(HiddenListView::EmptyFadeSeconds * 60.0f);
    const CanvasGroup* group = strip->Group();
    ASSERT_NE(group, nullptr);
    Fill({"lamp", "cat"});
    app.StepFrames(1);
    Task<> first = strip->PlayFoundAnimation("lamp");
    // Long enough for the icon's animation and a whole fade, so a fade started too early would
    // show here.
    app.StepFrames(FoundFrames + fadeFrames + 2);
    EXPECT_EQ(group->Alpha(), 1.0f) << "an icon is still to find";

    Task<> last = strip->PlayFoundAnimation("cat");
    app.StepFrames(FoundFrames - 2);
    EXPECT_EQ(group->Alpha(), 1.0f) << "the panel stays while its last icon shrinks";
    // About half a fade after the last icon has left: 28 + 3 frames cover its animation, the rest
    // falls within the fade.
    app.StepFrames(3 + fadeFrames / 2);
    EXPECT_EQ(strip->Count(), 0u);
    EXPECT_GT(group->Alpha(), 0.0f);
    EXPECT_LT(group->Alpha(), 1.0f);
    // Touches pass through as soon as the fade begins, not when it ends.
    EXPECT_FALSE(group->BlocksRaycasts());
    app.StepFrames(fadeFrames);
    EXPECT_EQ(group->Alpha(), 0.0f);

    // Started over while it fades and once it has faded: shown at once, and the fade is over.
    for (const int framesIntoTheFade : {fadeFrames / 2, fadeFrames + 2}) {
        SCOPED_TRACE(framesIntoTheFade);
        Fill({"lamp"});
        app.StepFrames(1);
        Task<> found = strip->PlayFoundAnimation("lamp");
        app.StepFrames(FoundFrames + 1 + framesIntoTheFade);
        ASSERT_LT(group->Alpha(), 1.0f);
        // The strip is already empty here, so this clear has no icon to release and must still
        // leave the strip ready to be filled.
        strip->Clear();
        Fill({"lamp"});
        EXPECT_EQ(group->Alpha(), 1.0f);
        EXPECT_TRUE(group->BlocksRaycasts());
        // Longer than a whole fade, so an old fade still running would have dimmed the strip
        // again.
        app.StepFrames(fadeFrames + 2);
        EXPECT_EQ(group->Alpha(), 1.0f);
        strip->Clear();
    }
}

TEST_F(HiddenListTest, AStripDestroyedWhileAnIconAnimatesEndsTheAnimationQuietly) {
    Fill({"lamp"});
    app.StepFrames(1);
    Task<> found = strip->PlayFoundAnimation("lamp");
    app.StepFrames(5);
    Node::Destroy(strip->GetNode());
    // Five frames are far fewer than the 25 left of the animation, so the task has to end because
    // the strip is gone, and without an exception for whoever awaits it.
    ASSERT_TRUE(app.RunUntil([&] { return found.IsCompleted(); }, 5));
    EXPECT_EQ(found.Exception(), nullptr);
}

}  // namespace
}  // namespace orvia
