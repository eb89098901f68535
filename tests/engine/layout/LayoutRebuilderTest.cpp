/*
 * Checks when layout is rebuilt and how much work that takes: where a change deep in a tree starts
 * its rebuild, what an idle pass costs, and how a pass ends when layout keeps changing. Most tests
 * settle a nested column and row with one pass, note a counter, make a change, and compare after
 * the next pass. The counters are shared by all trees, so the tests compare them with values read
 * earlier instead of with fixed totals. Two small controllers stand in for real ones, one counting
 * its calls and the other never settling.
 */
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/ILayoutController.h"
#include "engine/layout/VerticalLayoutGroup.h"

#include "support/LayoutTesting.h"
#include "support/LogCapture.h"

#include <algorithm>

namespace orvia {
namespace {

// Counts how often the layout of its node runs.
class CountingController : public Component, public ILayoutController {
public:
    void SetLayoutHorizontal() override { ++horizontal; }
    void SetLayoutVertical() override { ++vertical; }
    int horizontal = 0;
    int vertical = 0;
};

// Never content with its own width: every layout grows it and asks for another round.
class RestlessController : public Component, public ILayoutController {
public:
    // Marking the node from inside its own layout is what keeps the pass going: after every round
    // there is a new mark to handle.
    void SetLayoutHorizontal() override {
        GetNode()->SetSizeDelta(GetNode()->SizeDelta() + Vec2(1, 0));
        LayoutRebuilder::MarkLayoutForRebuild(GetNode());
    }
    void SetLayoutVertical() override {}
    // Reports that this controller changes the rect of its own node, not those of its children.
    bool ControlsOwnRect() const override { return true; }
    void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(GetNode()); }
};

class LayoutRebuilderTest : public testing::LayoutTest {
protected:
    // Outer column > Middle row > Leaf, each group leaving the sizes at the preferred ones.
    void BuildNested() {
        outer = MakeRoot("Outer", {500, 500});
        auto* column = outer->AddComponent<VerticalLayoutGroup>();
        column->SetForcesChildExpandWidth(false);
        column->SetForcesChildExpandHeight(false);
        // The counter sits on the outer node, so it rises only when a rebuild includes the column,
        // not when the row alone is laid out.
        counter = outer->AddComponent<CountingController>();
        middle = outer->CreateChild("Middle");
        auto* row = middle->AddComponent<HorizontalLayoutGroup>();
        row->SetPadding({5, 5, 0, 0});
        row->SetForcesChildExpandWidth(false);
        row->SetForcesChildExpandHeight(false);
        leaf = AddElement(middle, "Leaf", {.preferredWidth = 100, .preferredHeight = 40});
    }

    Node* outer = nullptr;
    Node* middle = nullptr;
    Node* leaf = nullptr;
    CountingController* counter = nullptr;
};

TEST_F(LayoutRebuilderTest, ChangeDeepInsideRebuildsFromTheOutermostGroupInOneRound) {
    BuildNested();
    LayoutRebuilder::RunLayoutPass();
    // The leaf's 100 plus 5 of padding on each side.
    ASSERT_FLOAT_EQ(middle->Size().x, 110);
    const int before = counter->horizontal;
    const auto rebuilds = LayoutRebuilder::RebuildCount();

    leaf->GetComponent<LayoutElement>()->SetPreferredWidth(200);
    EXPECT_TRUE(LayoutRebuilder::HasPendingRebuilds());
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(middle->Size().x, 210) << "the outer column resized the row";
    EXPECT_FLOAT_EQ(leaf->Size().x, 200);
    EXPECT_EQ(counter->horizontal, before + 1);
    // Marking the leaf leads to a single rebuild that begins at the outer column. Separate
    // rebuilds for the row and the column would raise the count by more than one.
    EXPECT_EQ(LayoutRebuilder::RebuildCount(), rebuilds + 1);
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 1);
    EXPECT_FALSE(LayoutRebuilder::HasPendingRebuilds());
}

TEST_F(LayoutRebuilderTest, NodeWithoutAGroupStopsTheWalkUp) {
    BuildNested();
    // Put a plain node between the column and the row.
    Node* holder = outer->CreateChild("Holder");
    middle->SetParent(holder, ReparentMode::KeepLocal);
    // The column no longer sizes the row, so the row needs a width of its own. Inside 300 - 10 of
    // padding the leaf can reach its preferred 200; a narrower row would shrink it.
    middle->SetSizeDelta({300, 50});
    LayoutRebuilder::RunLayoutPass();
    const int before = counter->horizontal;

    leaf->GetComponent<LayoutElement>()->SetPreferredWidth(200);
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(leaf->Size().x, 200);
    EXPECT_EQ(counter->horizontal, before) << "the column's layout was not touched";
}

TEST_F(LayoutRebuilderTest, IdlePassDoesNothing) {
    BuildNested();
    LayoutRebuilder::RunLayoutPass();
    // The first pass handles the marks left by building the tree, so the count is read only after
    // it.
    const auto rebuilds = LayoutRebuilder::RebuildCount();
    for (int frame = 0; frame < 3; ++frame) {
        LayoutRebuilder::RunLayoutPass();
        EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 0);
    }
    EXPECT_EQ(LayoutRebuilder::RebuildCount(), rebuilds);
}

TEST_F(LayoutRebuilderTest, RebuildThatChangesNothingWritesNothing) {
    BuildNested();
    // The fractional width and flexible share would reveal rounding differences: if a second
    // calculation gave slightly different values, rects would be written again.
    AddElement(middle, "Second", {.minWidth = 10, .preferredWidth = 33.3f, .flexibleWidth = 0.7f});
    LayoutRebuilder::RunLayoutPass();
    const auto version = Node::RectVersion();
    LayoutRebuilder::MarkLayoutForRebuild(outer);
    LayoutRebuilder::RunLayoutPass();
    // One round shows that the rebuild really ran, so the unchanged rect version below means it
    // found nothing to write.
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 1);
    EXPECT_EQ(Node::RectVersion(), version);
}

TEST_F(LayoutRebuilderTest, ImmediateRebuildPlacesANewChildWithoutAPass) {
    BuildNested();
    LayoutRebuilder::RunLayoutPass();
    Node* second = AddElement(middle, "Second", {.preferredWidth = 50, .preferredHeight = 10});
    LayoutRebuilder::ForceRebuildLayoutImmediate(outer);
    // The row becomes 10 + 100 + 50 = 160 wide, and the new child starts after the left padding
    // and the leaf, at 5 + 100 = 105.
    EXPECT_FLOAT_EQ(middle->Size().x, 160);
    ExpectRect(TreeDump::RectInParent(*second), FromTopLeft(*middle, 105, 0, 50, 10), "Second");
}

TEST_F(LayoutRebuilderTest, GroupStepsCalledDirectlyPlaceChildrenAtOnce) {
    // What the level screen's item strip does when an icon joins it.
    Node* strip = MakeRoot("Strip", {400, 50});
    auto* row = strip->AddComponent<HorizontalLayoutGroup>();
    row->SetSpacing(4);
    row->SetForcesChildExpandWidth(false);
    AddElement(strip, "Icon0", {.preferredWidth = 40, .preferredHeight = 40});
    Node* icon = AddElement(strip, "Icon1", {.preferredWidth = 40, .preferredHeight = 40});
    // The order matters: each axis has its inputs calculated before it is laid out, and widths are
    // finished before heights. The second icon lands at 40 + 4 = 44 and is 50 high, because
    // expanding the height is still on by default.
    row->CalculateLayoutInputHorizontal();
    row->SetLayoutHorizontal();
    row->CalculateLayoutInputVertical();
    row->SetLayoutVertical();
    ExpectRect(TreeDump::RectInParent(*icon), FromTopLeft(*strip, 44, 0, 40, 50), "Icon1");
}

TEST_F(LayoutRebuilderTest, LayoutUnderAnInactiveParentWaitsUntilItIsShown) {
    Node* popup = MakeRoot("Popup", {300, 300});
    popup->SetActive(false);
    Node* list = MakeNode(popup, "List", {300, 300});
    list->AddComponent<VerticalLayoutGroup>();
    Node* item = AddElement(list, "Item", {.preferredHeight = 30});
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FALSE(item->IsLayoutDriven());

    popup->SetActive(true);
    LayoutRebuilder::RunLayoutPass();
    // The item fills the whole list in spite of its preferred height of 30, because a group
    // expands its children by default.
    ExpectRect(TreeDump::RectInParent(*item), FromTopLeft(*list, 0, 0, 300, 300), "Item");
}

TEST_F(LayoutRebuilderTest, DestroyedMarkedNodeIsSkipped) {
    BuildNested();
    LayoutRebuilder::RunLayoutPass();
    const auto rebuilds = LayoutRebuilder::RebuildCount();
    leaf->GetComponent<LayoutElement>()->SetPreferredWidth(300);
    // The mark is still pending when the whole tree goes away, so the pass has to drop it without
    // touching the nodes. The fixture's pointers must not be used after this.
    Node::DestroyImmediate(outer);
    LayoutRebuilder::RunLayoutPass();
    EXPECT_EQ(LayoutRebuilder::RebuildCount(), rebuilds);
    EXPECT_FALSE(LayoutRebuilder::HasPendingRebuilds());
}

TEST_F(LayoutRebuilderTest, LayoutThatNeverSettlesStopsAfterBoundedRoundsAndWarnsOnce) {
    LogCapture log;
    Node* node = MakeRoot("Restless", {10, 10});
    auto* restless = node->AddComponent<RestlessController>();

    LayoutRebuilder::RunLayoutPass();
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), LayoutRebuilder::MaxRounds);
    // Each round adds 1 to the width, so the size itself confirms the number of rounds.
    EXPECT_FLOAT_EQ(node->Size().x, 10 + LayoutRebuilder::MaxRounds);
    LayoutRebuilder::RunLayoutPass();

    const auto lines = log.Messages(spdlog::level::warn);
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        // The number of rounds is written out in this text, so a change to MaxRounds has to be
        // made here too.
        return line.find("[Layout] Layout did not settle after 8 rounds; still marked: Restless") !=
               std::string::npos;
    });
    // The node is still marked after the first pass, so the second runs into the limit again, yet
    // the warning is not repeated.
    EXPECT_EQ(warnings, 1);

    // Once the controller is disabled nothing renews the mark, so the next pass can clear it.
    restless->SetEnabled(false);
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FALSE(LayoutRebuilder::HasPendingRebuilds());
}

}  // namespace
}  // namespace orvia
