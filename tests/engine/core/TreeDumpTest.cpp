/*
 * Checks the text form of a node tree, one line per node with path, rect, active state and
 * component names. The first test runs a layout pass and compares the whole dump; the second
 * checks single lines for rounding and bounds. Below the root, rects are relative to the parent's
 * centre, so ancestors' offsets are not added in.
 */
#include "engine/layout/HorizontalLayoutGroup.h"

#include "support/LayoutTesting.h"

namespace orvia {
namespace {

class TreeDumpTest : public testing::LayoutTest {};

TEST_F(TreeDumpTest, DumpsALaidOutRowAsText) {
    Node* canvas = MakeRoot("Canvas", {200, 100});
    auto* row = canvas->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding({10, 10, 10, 10});
    row->SetSpacing(5);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    AddElement(canvas, "Icon", {.preferredWidth = 30, .preferredHeight = 30});
    AddElement(canvas, "Hidden", {.preferredWidth = 500, .preferredHeight = 500})->SetActive(false);
    Node* title = AddElement(canvas, "Title", {.preferredWidth = 100, .preferredHeight = 20});
    title->CreateChild("Shadow")->StretchToParent();
    LayoutRebuilder::RunLayoutPass();

    // Icon starts at -100 + 10 padding = -90 and Title at -90 + 30 + 5 spacing = -55. Hidden is
    // inactive, so it takes no room in the row.
    EXPECT_EQ(TreeDump::Dump(*canvas),
              "Canvas (-100, -50, 200, 100) active [HorizontalLayoutGroup]\n"
              "Canvas/Icon (-90, -15, 30, 30) active [LayoutElement]\n"
              "Canvas/Hidden (-50, -50, 100, 100) inactive [LayoutElement]\n"
              "Canvas/Title (-55, -10, 100, 20) active [LayoutElement]\n"
              "Canvas/Title/Shadow (-50, -10, 100, 20) active []\n");
}

TEST_F(TreeDumpTest, RoundsToHundredthsAndBoundsScaledOrRotatedNodes) {
    Node* parent = MakeRoot("Parent", {90, 90});
    Node* third = MakeNode(parent, "Third", {30, 30});
    third->SetAnchoredPosition({1.0f / 3.0f, -0.001f});
    // 1/3 - 15 = -14.667 becomes -14.67, and -15.001 becomes -15 without trailing zeros.
    EXPECT_EQ(TreeDump::Line(*third), "Parent/Third (-14.67, -15, 30, 30) active []");

    Node* turned = MakeNode(parent, "Turned", {40, 20});
    turned->SetRotation(90);
    turned->SetLocalScale({1.5f, 1});
    // 60 x 20 after scaling, standing upright after the quarter turn.
    EXPECT_EQ(TreeDump::Line(*turned), "Parent/Turned (-10, -30, 20, 60) active []");
}

}  // namespace
}  // namespace orvia
