/*
 * Checks how row and column groups share out space among their children, what sizes they report
 * upwards, and which children they take into account. The fixture builds the same three children
 * under either kind of group, and a table of configurations is run through both the direct
 * calculation and a layout pass, which must agree. The other tests change children or the group
 * between passes and check that the next pass picks the change up.
 */
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/LayoutUtility.h"
#include "engine/layout/VerticalLayoutGroup.h"

#include "support/LayoutTesting.h"

#include <array>

namespace orvia {
namespace {

using Alignment = LayoutGroup::Alignment;

class HorizontalOrVerticalLayoutGroupTest : public testing::LayoutTest {
protected:
    // Three children: A and B want 50 x 20 and 100 x 30; C wants at least 40 and ideally 60
    // wide, 40 high, and takes any extra width. Their own sizes (30 x 10, 40 x 20, 50 x 30)
    // count only where the group does not control child sizes.
    HorizontalOrVerticalLayoutGroup* Build(bool vertical, Vec2 groupSize) {
        // The group is a root of fixed size, so the space to share out is known exactly and no
        // outer layout can alter it.
        group = MakeRoot("Group", groupSize);
        HorizontalOrVerticalLayoutGroup* layout = nullptr;
        if (vertical) {
            layout = group->AddComponent<VerticalLayoutGroup>();
        } else {
            layout = group->AddComponent<HorizontalLayoutGroup>();
        }
        children[0] = AddElement(group, "A", {.preferredWidth = 50, .preferredHeight = 20});
        children[1] = AddElement(group, "B", {.preferredWidth = 100, .preferredHeight = 30});
        children[2] = AddElement(group, "C", {.minWidth = 40, .preferredWidth = 60, .preferredHeight = 40,
                                              .flexibleWidth = 1});
        // These sizes differ from the preferred ones on purpose, so a result shows whether the
        // group used the child's own size or its layout size.
        children[0]->SetSizeDelta({30, 10});
        children[1]->SetSizeDelta({40, 20});
        children[2]->SetSizeDelta({50, 30});
        return layout;
    }

    Node* group = nullptr;
    std::array<Node*, 3> children{};
};

// Distances from the group's top left corner, with top growing downwards. The test converts them
// to the parent's space with FromTopLeft.
struct Inset {
    float left, top, width, height;
};

struct Case {
    const char* name;
    bool vertical;
    Vec2 groupSize;
    RectOffset padding;
    float spacing;
    Alignment alignment;
    bool controlWidth, controlHeight;
    bool expandWidth, expandHeight;
    bool reverse;
    Vec2 scaleOfB;
    std::array<Inset, 3> expected;
};

const Case Cases[] = {
    {"row: preferred sizes, the flexible child takes the surplus", false, {400, 100}, {10, 10, 5, 5}, 10,
     Alignment::UpperLeft, true, true, false, false, false, {1, 1},
     {{{10, 5, 50, 20}, {70, 5, 100, 30}, {180, 5, 210, 40}}}},
    {"row: force expand shares the surplus and fills the height", false, {400, 100}, {10, 10, 5, 5}, 10,
     Alignment::UpperLeft, true, true, true, true, false, {1, 1},
     {{{10, 5, 100, 90}, {120, 5, 150, 90}, {280, 5, 110, 90}}}},
    {"row: between minimum and preferred every child shrinks alike", false, {125, 100}, {}, 0,
     Alignment::UpperLeft, true, true, false, false, false, {1, 1},
     {{{0, 0, 25, 20}, {25, 0, 50, 30}, {75, 0, 50, 40}}}},
    {"row: uncontrolled sizes are kept and centred", false, {400, 100}, {10, 10, 5, 5}, 10,
     Alignment::MiddleCenter, false, false, false, false, false, {1, 1},
     {{{130, 45, 30, 10}, {170, 40, 40, 20}, {220, 35, 50, 30}}}},
    {"row: uncontrolled sizes sit at the lower right of expanded cells", false, {400, 100}, {10, 10, 5, 5}, 10,
     Alignment::LowerRight, false, false, true, true, false, {1, 1},
     {{{90, 85, 30, 10}, {210, 75, 40, 20}, {340, 65, 50, 30}}}},
    {"row: child scale makes a scaled child take its scaled width", false, {400, 100}, {}, 0,
     Alignment::UpperLeft, true, true, false, false, false, {2, 1},
     {{{0, 0, 50, 20}, {50, 0, 200, 30}, {250, 0, 150, 40}}}},
    {"column: reversed from the bottom child up, centred across", true, {400, 100}, {}, 5,
     Alignment::UpperCenter, true, true, false, false, true, {1, 1},
     {{{175, 80, 50, 20}, {150, 45, 100, 30}, {0, 0, 400, 40}}}},
    {"column: surplus height without flexible children goes to the alignment", true, {400, 200}, {0, 0, 10, 10}, 0,
     Alignment::LowerLeft, true, true, false, false, false, {1, 1},
     {{{0, 100, 50, 20}, {0, 120, 100, 30}, {0, 150, 400, 40}}}},
};

TEST_F(HorizontalOrVerticalLayoutGroupTest, PlacesChildrenAsConfigured) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        auto* layout = Build(c.vertical, c.groupSize);
        layout->SetPadding(c.padding);
        layout->SetSpacing(c.spacing);
        // Alignment places whatever space the children leave unused. In the last column the
        // children take 90 of the 180 inside the padding, and the lower alignment puts the other
        // 90 above them, so A starts at 10 + 90 = 100.
        layout->SetChildAlignment(c.alignment);
        layout->SetControlsChildWidth(c.controlWidth);
        layout->SetControlsChildHeight(c.controlHeight);
        // Force expand gives every child a share of the surplus: 150 / 3 = 50 each in the second
        // case. Where sizes are not controlled, the cell grows instead of the child. In the lower
        // right case A's cell runs from 10 to 120, so A, 30 wide, starts at 90.
        layout->SetForcesChildExpandWidth(c.expandWidth);
        layout->SetForcesChildExpandHeight(c.expandHeight);
        // Reversing changes the order of placement, not the order of the children array. C comes
        // out at the top, B at 40 + 5 = 45 and A at 45 + 30 + 5 = 80.
        layout->SetReverseArrangement(c.reverse);
        // It can stay on for every case, because only one of them scales B. There B's preferred
        // 100 counts as 200, which leaves 400 - 50 - 200 = 150 for C.
        layout->SetUsesChildScaleWidth(true);
        children[1]->SetLocalScale(c.scaleOfB);

        // The values come out before anything is written...
        const std::vector<Rect> computed = layout->CalculateLayout();
        ASSERT_EQ(computed.size(), 3u);
        // ...and the pass writes exactly them.
        LayoutRebuilder::RunLayoutPass();
        for (std::size_t i = 0; i < 3; ++i) {
            const Inset& e = c.expected[i];
            const Rect expected = FromTopLeft(*group, e.left, e.top, e.width, e.height);
            const std::string child = children[i]->Name();
            ExpectRect(computed[i], expected, "computed " + child);
            ExpectRect(TreeDump::RectInParent(*children[i]), expected, "written " + child);
            EXPECT_TRUE(children[i]->IsLayoutDriven()) << child;
            // A driven child is anchored to the group's top left corner, whatever the alignment of
            // the group.
            EXPECT_EQ(children[i]->AnchorMin(), Vec2(0, 1)) << child;
        }
        // The next case calls Build again, which replaces the group and the child pointers, so the
        // old tree has to be removed here.
        Node::DestroyImmediate(group);
    }
}

TEST_F(HorizontalOrVerticalLayoutGroupTest, ReportsSizesFromChildrenAlongAndAcrossTheLine) {
    auto* row = Build(false, {400, 100});
    row->SetPadding({10, 10, 5, 5});
    row->SetSpacing(10);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    LayoutRebuilder::RunLayoutPass();
    // Along the row: padding + sizes + two gaps; across it: padding + the tallest child.
    EXPECT_FLOAT_EQ(LayoutUtility::MinWidth(*group), 20 + 40 + 20);
    // The preferred width is 20 + 210 + 20 = 250. The minimum above is only 80, because C alone
    // sets a minimum width.
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredWidth(*group), 20 + 50 + 100 + 60 + 20);
    EXPECT_FLOAT_EQ(LayoutUtility::FlexibleWidth(*group), 1);
    // No child sets a minimum height, so only the padding of 5 + 5 remains.
    EXPECT_FLOAT_EQ(LayoutUtility::MinHeight(*group), 10);
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredHeight(*group), 10 + 40);
    EXPECT_FLOAT_EQ(LayoutUtility::FlexibleHeight(*group), 0);

    // Force expand counts every child as flexible.
    row->SetForcesChildExpandWidth(true);
    LayoutRebuilder::RunLayoutPass();
    // A and B, which have no flexible width of their own, now count as 1 each beside C's 1.
    EXPECT_FLOAT_EQ(LayoutUtility::FlexibleWidth(*group), 3);
}

TEST_F(HorizontalOrVerticalLayoutGroupTest, SkipsInactiveAndIgnoredChildrenAndTakesThemBack) {
    auto* row = Build(false, {400, 100});
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    // A negative value switches the flexible width off, so C stays at its preferred 60 instead of
    // absorbing the rest of the 400.
    children[2]->GetComponent<LayoutElement>()->SetFlexibleWidth(-1);
    Node* ignored = AddElement(group, "Badge", {.preferredWidth = 500, .preferredHeight = 500});
    ignored->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    ignored->SetSizeDelta({16, 16});
    children[1]->SetActive(false);
    LayoutRebuilder::RunLayoutPass();

    ExpectRect(TreeDump::RectInParent(*children[0]), FromTopLeft(*group, 0, 0, 50, 20), "A");
    ExpectRect(TreeDump::RectInParent(*children[2]), FromTopLeft(*group, 50, 0, 60, 40), "C closes B's gap");
    EXPECT_EQ(row->LayoutChildren(), (std::vector<Node*>{children[0], children[2]}));
    // The ignored child keeps the rect it had and is not driven by the group.
    ExpectRect(TreeDump::RectInParent(*ignored), {-8, -8, 16, 16}, "Badge");
    EXPECT_FALSE(ignored->IsLayoutDriven());
    // The sum is A's 50 and C's 60. Neither the inactive B nor the ignored badge, with its
    // preferred 500, adds to it.
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredWidth(*group), 110);

    // B returns to its old place in the sibling order, between A and C, and not at the end of the
    // row.
    children[1]->SetActive(true);
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*children[1]), FromTopLeft(*group, 50, 0, 100, 30), "B is back");
    ExpectRect(TreeDump::RectInParent(*children[2]), FromTopLeft(*group, 150, 0, 60, 40), "C moved on");

    // A child that starts ignoring the layout leaves it at once on the next pass.
    children[0]->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    // A keeps its place among the siblings but no longer takes any space, so B moves to the row's
    // left edge.
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FALSE(children[0]->IsLayoutDriven());
    ExpectRect(TreeDump::RectInParent(*children[1]), FromTopLeft(*group, 0, 0, 100, 30), "B first");
}

TEST_F(HorizontalOrVerticalLayoutGroupTest, ReordersWhenASiblingMovesAndReleasesChildrenWhenDisabled) {
    auto* row = Build(false, {400, 100});
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    // Without its flexible width C is 60 wide, which makes the expected positions depend on the
    // order alone.
    children[2]->GetComponent<LayoutElement>()->SetFlexibleWidth(-1);
    LayoutRebuilder::RunLayoutPass();
    // The move alone has to trigger the rebuild, since no layout value changes.
    children[2]->SetAsFirstSibling();
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*children[2]), FromTopLeft(*group, 0, 0, 60, 40), "C first");
    ExpectRect(TreeDump::RectInParent(*children[0]), FromTopLeft(*group, 60, 0, 50, 20), "A second");

    // Disabling the group ends its hold on the children but does not put back earlier rects: A
    // stays at 60, where the last layout left it.
    row->SetEnabled(false);
    LayoutRebuilder::RunLayoutPass();
    for (Node* child : children) {
        EXPECT_FALSE(child->IsLayoutDriven()) << child->Name();
    }
    // Nothing moves once the group is off.
    children[0]->GetComponent<LayoutElement>()->SetPreferredWidth(300);
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*children[0]), FromTopLeft(*group, 60, 0, 50, 20), "A stays");
}

}  // namespace
}  // namespace orvia
