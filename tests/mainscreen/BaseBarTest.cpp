/*
 * Exercises a scrolling row of pooled buttons through a button bound to an integer and a bar that
 * journals its add and remove hooks. The fixture builds the view, the laid-out content and the bar
 * by hand; tests then fill the bar and compare positions, pool counts, clicks and the scroll
 * position with values worked out from the sizes below. The centring arithmetic is also checked
 * alone, without a scene.
 */
#include "mainscreen/BaseBar.h"

#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/render/RectMask.h"
#include "mainscreen/BaseBarButton.h"
#include "mainscreen/CrossPromoBar.h"
#include "ui/IReleasable.h"

#include "mainscreen/RouletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace orvia::testing {
namespace {

// Checked while compiling: the build stops if the promoted games' bar gets another base or other
// button and item types.
static_assert(std::is_base_of_v<BaseBar<CrossPromoButton, CrossPromoItem>, CrossPromoBar>,
              "the promoted games' row is the plain bar of buttons");

// These sizes both build the row and give the expected positions, so the two can't drift apart.
// One button starts 220 units after the one before it.
constexpr float ButtonWidth = 200.0f;
constexpr float Spacing = 20.0f;
constexpr int SidePadding = 30;

// A bar button that shows a number and remembers what happened to it.
class NumberButton final : public BaseBarButton<int>, public virtual IReleasable {
public:
    // Each bind appends its value, so a button that was bound twice shows up as an extra entry.
    std::vector<int> shown;
    int clicks = 0;
    int releases = 0;

    static void Build(Node& node) {
        node.SetSizeDelta({ButtonWidth, 100.0f});
        node.AddComponent<Image>()->SetColor(Theme::Surface);
        auto* size = node.AddComponent<LayoutElement>();
        // The row controls its children's size without stretching them, so these preferred values
        // decide how large a button becomes.
        size->SetPreferredWidth(ButtonWidth);
        size->SetPreferredHeight(100.0f);
        node.AddComponent<UIButton>();
        node.AddComponent<NumberButton>();
    }

    void OnClick() override { ++clicks; }
    // Counts returns to the pool, which lets a test tell one release from a repeated one.
    void OnRelease() override { ++releases; }

protected:
    void OnSetData(const int& data) override { shown.push_back(data); }
};

// The bar with its hooks recorded, in the order they were heard.
class NumberBar final : public BaseBar<NumberButton, int> {
public:
    std::vector<std::string> journal;

protected:
    // Both hooks read the button's data, so the bar has to bind it before reporting the add and
    // keep it until the removal has been reported.
    void OnItemAdded(NumberButton* button) override { journal.push_back("added " + std::to_string(button->Data())); }
    void OnItemRemoved(NumberButton* button) override { journal.push_back("removed " + std::to_string(button->Data())); }
};

// Builds an empty bar in a scene of its own, with a pool that starts without any buttons.
class BaseBarTest : public ::testing::Test {
protected:
    // Nothing is made in advance, so an idle count later on is exactly the number of buttons the
    // bar gave back.
    BaseBarTest() : pool(R"({ "Element": "NumberButton", "PrePoolCount": 0 })") {
        // The name has to match the "Element" in the pool's settings above, and the template is
        // registered before Init.
        Pool::RegisterTemplate<NumberButton>("NumberButton", &NumberButton::Build);
        Pool::Init();
        Node* canvas = AddCanvas(*app.SceneRoot());
        // A bar 1080 units wide (the whole reference screen), like the tab bar.
        Node* node = canvas->CreateChild("Bar");
        // Anchors from 0 to 1 with a width delta of 0 stretch the bar over the full width of its
        // canvas.
        node->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
        node->SetSizeDelta({0.0f, 120.0f});
        node->AddComponent<Image>()->SetColor(Color::Clear());
        node->AddComponent<RectMask>();
        Node* content = node->CreateChild("Content");
        // Anchored and pivoted at the left edge, the content grows to the right as buttons are
        // added, and the row's start stays where it is.
        content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        content->SetPivot({0.0f, 0.5f});
        auto* row = content->AddComponent<HorizontalLayoutGroup>();
        row->SetPadding(RectOffset{SidePadding, SidePadding, 0, 0});
        row->SetSpacing(Spacing);
        row->SetControlsChildWidth(true);
        row->SetControlsChildHeight(true);
        row->SetForcesChildExpandWidth(false);
        row->SetForcesChildExpandHeight(false);
        // Makes the content as wide as its padding, buttons and gaps together; that width is what
        // the scroll view scrolls over.
        content->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        scroll = node->AddComponent<ScrollView>();
        scroll->SetContent(content);
        scroll->SetVertical(false);
        bar = node->AddComponent<NumberBar>();
        bar->SetContainer(content);
        bar->SetScroll(scroll);
        app.StepFrames(1);
    }

    // The value of a button equals its index, so the data read back also tells the place in the
    // row.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            bar->AddItem(i);
        }
    }

    // Where the button's centre is on screen, relative to the view's centre (pixels).
    float OffsetFromViewCenter(const NumberButton* button) const {
        return ScreenCenter(button->GetNode()).x - ScreenCenter(scroll->GetNode()).x;
    }

    // Members are destroyed in reverse order, so the pool goes before the application it was set
    // up in. The two pointers below point into the scene.
    test::TestApplication app;
    PoolSetup pool;
    ScrollView* scroll = nullptr;
    NumberBar* bar = nullptr;
};

TEST_F(BaseBarTest, ButtonsComeFromThePoolBoundInOrderAndInPlaceAtOnce) {
    Fill(3);
    ASSERT_EQ(bar->Items().size(), 3u);
    // After several adds, the bar's list item is the last one added.
    EXPECT_EQ(bar->ListItem(), bar->Items().back().Get());
    for (int i = 0; i < 3; ++i) {
        const NumberButton* button = bar->Items()[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Data(), i);
        // One entry means that the button was bound once, not merely that it ended with the right
        // value.
        EXPECT_EQ(button->shown, std::vector<int>{i});
        EXPECT_EQ(button->GetNode()->Parent(), bar->Container());
        // No frame has run since the adds: the row was laid out by AddItem itself.
        const float left = button->GetNode()->LocalPosition().x + button->GetNode()->LocalRect().Min().x -
                           bar->Container()->LocalRect().Min().x;
        // With a padding of 30 and a step of 220, the left edges are 30, 250 and 470.
        EXPECT_FLOAT_EQ(left, SidePadding + i * (ButtonWidth + Spacing)) << "button " << i;
    }
    EXPECT_EQ(bar->journal, (std::vector<std::string>{"added 0", "added 1", "added 2"}));
}

TEST_F(BaseBarTest, ClearGivesEveryButtonBackAndTheyComeBackWhole) {
    Fill(3);
    NumberButton* first = bar->Items()[0].Get();
    // Leaves a mark on a button that goes back to the pool; the refill below has to come out at
    // full scale all the same.
    first->GetNode()->SetLocalScale(0.3f);
    // Drops the three "added" entries so that the comparison sees only what Clear reports.
    bar->journal.clear();
    bar->Clear();
    EXPECT_TRUE(bar->Items().empty());
    EXPECT_EQ(bar->ListItem(), nullptr);
    EXPECT_EQ(Pool::IdleCount<NumberButton>(), 3u);
    EXPECT_EQ(first->releases, 1);
    EXPECT_EQ(bar->journal, (std::vector<std::string>{"removed 0", "removed 1", "removed 2"}));

    // The last one released is taken first; whoever shrank a button before, it comes back whole.
    Fill(3);
    // No idle button is left, so the refill took the three that were released.
    EXPECT_EQ(Pool::IdleCount<NumberButton>(), 0u);
    for (const Handle<NumberButton>& item : bar->Items()) {
        EXPECT_EQ(item->GetNode()->LocalScale(), Vec2(1.0f));
    }
}

TEST_F(BaseBarTest, ATapOnAButtonReachesItsOnClick) {
    Fill(2);
    app.StepFrames(1);
    TouchSimulator touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse);
    // The second button is tapped, so a tap that always went to the first one would be caught.
    touches.Tap(ScreenCenter(bar->Items()[1]->GetNode()));
    EXPECT_EQ(bar->Items()[0]->clicks, 0);
    EXPECT_EQ(bar->Items()[1]->clicks, 1);
}

TEST_F(BaseBarTest, NormalizeByElementCentresAnItemAsFarAsTheEndsAllow) {
    // 12 buttons of 200 make a row of 2660 in a view of 1080.
    Fill(12);
    app.StepFrames(1);
    struct Case {
        int index;
        float normalized;  // -1: centred, whatever the value
    };
    // Button 1 has its centre at 30 + 220 + 100 = 350, less than half the view (540), so the row
    // can only stay at 0. Button 5 has its centre at 1230 and can be brought to the middle.
    // Buttons 10 and 11 mirror 1 and 0 at the right end.
    for (const Case c : {Case{0, 0.0f}, Case{1, 0.0f}, Case{5, -1.0f}, Case{6, -1.0f}, Case{10, 1.0f}, Case{11, 1.0f}}) {
        SCOPED_TRACE(c.index);
        NumberButton* item = bar->Items()[static_cast<std::size_t>(c.index)].Get();
        bar->NormalizeByElement(item);
        app.StepFrames(1);
        if (c.normalized < 0.0f) {
            EXPECT_NEAR(OffsetFromViewCenter(item), 0.0f, 0.5f);
        } else {
            EXPECT_NEAR(bar->GetNormalizedPosition().x, c.normalized, 1e-4f);
        }
    }
}

TEST_F(BaseBarTest, ARowThatFitsItsViewStaysAtItsStart) {
    Fill(2);
    app.StepFrames(1);
    // Two buttons need 30 + 200 + 20 + 200 + 30 = 480 of the 1080 units, so there is nothing to
    // scroll and the request must not shift the row.
    bar->NormalizeByElement(bar->Items()[1].Get());
    app.StepFrames(1);
    const float left = bar->Container()->WorldRect().x;
    EXPECT_NEAR(left, scroll->GetNode()->WorldRect().x, 0.01f);
}

TEST(BarPositionCenteringTest, FollowsTheCentringRuleAndClampsAtTheEnds) {
    struct Case {
        float view, container, center, expected;
    };
    // The centre is measured from the row's left end. 1500 gives (1500 - 500) / 2000 = 0.5; 100
    // gives -0.2 and 2950 gives 1.225, which are clamped to 0 and 1. With equal widths the divisor
    // would be zero, so a row no wider than its view has to give 0.
    for (const Case c : {
             Case{1000.0f, 3000.0f, 1500.0f, 0.5f},   // the middle of the row
             Case{1000.0f, 3000.0f, 500.0f, 0.0f},    // exactly half a view from the left end
             Case{1000.0f, 3000.0f, 2500.0f, 1.0f},   // and from the right end
             Case{1000.0f, 3000.0f, 1000.0f, 0.25f},  // (X - W / 2) / (C - W)
             Case{1000.0f, 3000.0f, 100.0f, 0.0f},    // clamped
             Case{1000.0f, 3000.0f, 2950.0f, 1.0f},   // clamped
             Case{1000.0f, 1000.0f, 700.0f, 0.0f},    // nothing hidden
             Case{1000.0f, 600.0f, 500.0f, 0.0f},     // a row narrower than its view
         }) {
        EXPECT_NEAR(BarPositionCentering(c.view, c.container, c.center), c.expected, 1e-5f)
            << c.view << " " << c.container << " " << c.center;
    }
}

}  // namespace
}  // namespace orvia::testing
