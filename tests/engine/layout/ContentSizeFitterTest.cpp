#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/VerticalLayoutGroup.h"

#include "support/LayoutTesting.h"

namespace orvia {
namespace {

using FitMode = ContentSizeFitter::FitMode;

class ContentSizeFitterTest : public testing::LayoutTest {
protected:
    // The content of a scrolling list: anchored along the top of a 300 x 200 viewport, pivot at
    // its top, a column of rows with 5 of padding and 10 between rows, and a fitter that makes
    // it as tall as its rows.
    void BuildList() {
        viewport = MakeRoot("Viewport", {300, 200});
        content = viewport->CreateChild("Content");
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        column = content->AddComponent<VerticalLayoutGroup>();
        column->SetPadding({5, 5, 5, 5});
        column->SetSpacing(10);
        column->SetForcesChildExpandHeight(false);
        content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    }

    // A row of an icon (40 x 30) and a label (60 x 50), laid out by its own horizontal group.
    Node* AddRow() {
        Node* row = content->CreateChild("Row" + std::to_string(content->ChildCount() - 1));
        row->AddComponent<HorizontalLayoutGroup>();
        AddElement(row, "Icon", {.preferredWidth = 40, .preferredHeight = 30});
        AddElement(row, "Label", {.preferredWidth = 60, .preferredHeight = 50});
        return row;
    }

    Node* viewport = nullptr;
    Node* content = nullptr;
    VerticalLayoutGroup* column = nullptr;
};

TEST_F(ContentSizeFitterTest, ListContentGrowsWithItsRowsInOnePass) {
    BuildList();
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(content->Size().y, 10) << "only the padding";

    for (int i = 0; i < 3; ++i) {
        AddRow();
    }
    LayoutRebuilder::RunLayoutPass();
    // The fitter sized the content before its column laid the rows out: one round did it all.
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 1);
    EXPECT_FLOAT_EQ(content->Size().y, 10 + 3 * 50 + 2 * 10);
    // The content grows downwards from the viewport's top edge.
    EXPECT_FLOAT_EQ(TreeDump::RectInParent(*content).y + content->Size().y, 100);
    for (int i = 0; i < 3; ++i) {
        Node* row = content->Child(static_cast<std::size_t>(i));
        ExpectRect(TreeDump::RectInParent(*row), FromTopLeft(*content, 5, 5 + 60.0f * static_cast<float>(i), 290, 50),
                   row->Name());
        // Inside a row the default force-expand shares the 190 spare between the two.
        ExpectRect(TreeDump::RectInParent(*row->Find("Icon")), FromTopLeft(*row, 0, 0, 135, 50), "Icon");
        ExpectRect(TreeDump::RectInParent(*row->Find("Label")), FromTopLeft(*row, 135, 0, 155, 50), "Label");
    }

    // Two more rows: still a single pass, and the one after it has nothing to do.
    AddRow();
    AddRow();
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(content->Size().y, 10 + 5 * 50 + 4 * 10);
    ExpectRect(TreeDump::RectInParent(*content->Child(4)), FromTopLeft(*content, 5, 245, 290, 50), "Row4");
    const auto rebuilds = LayoutRebuilder::RebuildCount();
    LayoutRebuilder::RunLayoutPass();
    EXPECT_EQ(LayoutRebuilder::RebuildCount(), rebuilds);
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 0);
}

TEST_F(ContentSizeFitterTest, RowGrowsWhenALabelInsideGetsTaller) {
    BuildList();
    AddRow();
    Node* row = AddRow();
    LayoutRebuilder::RunLayoutPass();
    row->Find("Label")->GetComponent<LayoutElement>()->SetPreferredHeight(80);
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(row->Size().y, 80);
    EXPECT_FLOAT_EQ(content->Size().y, 10 + 50 + 10 + 80);
}

TEST_F(ContentSizeFitterTest, FittedChildOfARowThatKeepsChildSizesMovesItsNeighbours) {
    Node* row = MakeRoot("Row", {400, 50});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetControlsChildWidth(false);
    layout->SetControlsChildHeight(false);
    layout->SetForcesChildExpandWidth(false);
    layout->SetSpacing(10);
    Node* label = AddElement(row, "Label", {.preferredWidth = 120});
    label->SetSizeDelta({10, 20});
    label->AddComponent<ContentSizeFitter>()->SetHorizontalFit(FitMode::PreferredSize);
    Node* icon = MakeNode(row, "Icon", {30, 30});
    LayoutRebuilder::RunLayoutPass();
    // The row placed the label before it was fitted; the pass goes round again for that.
    ExpectRect(TreeDump::RectInParent(*label), FromTopLeft(*row, 0, 0, 120, 20), "Label");
    ExpectRect(TreeDump::RectInParent(*icon), FromTopLeft(*row, 130, 0, 30, 30), "Icon");
    LayoutRebuilder::RunLayoutPass();
    EXPECT_EQ(LayoutRebuilder::LastPassRounds(), 0);
}

TEST_F(ContentSizeFitterTest, FitsEachAxisToMinimumOrPreferredSize) {
    struct Case {
        FitMode horizontal, vertical;
        Vec2 size;
    };
    const Case cases[] = {
        {FitMode::PreferredSize, FitMode::PreferredSize, {120, 60}},
        {FitMode::MinSize, FitMode::MinSize, {30, 20}},
        {FitMode::Unconstrained, FitMode::MinSize, {77, 20}},
        {FitMode::PreferredSize, FitMode::Unconstrained, {120, 33}},
    };
    Node* parent = MakeRoot("Parent", {400, 400});
    for (const Case& c : cases) {
        Node* node = AddElement(parent, "Label",
                                {.minWidth = 30, .minHeight = 20, .preferredWidth = 120, .preferredHeight = 60});
        node->SetSizeDelta({77, 33});
        // Pivot at the top left: the node grows rightwards and downwards.
        node->SetPivot({0, 1});
        auto* fitter = node->AddComponent<ContentSizeFitter>();
        fitter->SetHorizontalFit(c.horizontal);
        fitter->SetVerticalFit(c.vertical);
        const Vec2 topLeft{node->LocalPosition()};
        LayoutRebuilder::RunLayoutPass();
        EXPECT_EQ(node->Size(), c.size);
        EXPECT_EQ(node->LocalPosition(), topLeft);
        Node::DestroyImmediate(node);
    }
}

TEST_F(ContentSizeFitterTest, RestoresItsSizeWhenSomethingElseChangesIt) {
    Node* parent = MakeRoot("Parent", {400, 400});
    Node* node = AddElement(parent, "Label", {.preferredWidth = 120, .preferredHeight = 60});
    auto* fitter = node->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(FitMode::PreferredSize);
    LayoutRebuilder::RunLayoutPass();
    ASSERT_FLOAT_EQ(node->Size().x, 120);

    // Stretching anchors make the node as wide as the parent; the fitter takes it back.
    node->SetAnchors({0, 0.5f}, {1, 0.5f});
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(node->Size().x, 120);
    parent->SetSizeDelta({500, 400});
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(node->Size().x, 120);

    // Turned off, it no longer holds the size.
    fitter->SetEnabled(false);
    node->SetSizeDelta({10, 10});
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(node->Size().x, 510);
}

}  // namespace
}  // namespace orvia
