/*
 * Checks the sizes an aspect ratio fitter gives its node, both from the node's own width or height
 * and from its parent's rect. Each test builds a small node tree, sets the fitter up and, where
 * geometry matters, runs a layout pass before comparing rects, because the setters' effect on a
 * rect is only looked at after a pass. The expected rects are measured from the parent's centre,
 * with y pointing up, so a centred node has negative x and y.
 */
#include "engine/layout/AspectRatioFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"

#include "support/LayoutTesting.h"

namespace orvia {
namespace {

using AspectMode = AspectRatioFitter::AspectMode;

class AspectRatioFitterTest : public testing::LayoutTest {};

TEST_F(AspectRatioFitterTest, SizesTheNodeByModeAndRatio) {
    struct Case {
        const char* name;
        AspectMode mode;
        float ratio;
        Rect expected;  // in the 400 x 200 parent's space
    };
    // The ratio is width divided by height. Fitting takes the largest size that stays inside the
    // parent: ratio 4 in 400 x 200 gives 400 wide and 400 / 4 = 100 high. Enveloping takes the
    // smallest that covers it: 200 high and 200 * 4 = 800 wide.
    const Case cases[] = {
        {"none leaves the node alone", AspectMode::None, 2, {-50, -40, 100, 80}},
        {"width controls height", AspectMode::WidthControlsHeight, 2, {-50, -25, 100, 50}},
        {"height controls width", AspectMode::HeightControlsWidth, 0.5f, {-20, -40, 40, 80}},
        {"fit a square in a wide parent", AspectMode::FitInParent, 1, {-100, -100, 200, 200}},
        {"envelope a wide parent with a square", AspectMode::EnvelopeParent, 1, {-200, -200, 400, 400}},
        {"fit a panorama in a wide parent", AspectMode::FitInParent, 4, {-200, -50, 400, 100}},
        {"envelope a wide parent with a panorama", AspectMode::EnvelopeParent, 4, {-400, -100, 800, 200}},
    };
    Node* parent = MakeRoot("Parent", {400, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = MakeNode(parent, "Preview", {100, 80});
        auto* fitter = node->AddComponent<AspectRatioFitter>();
        fitter->SetAspectRatio(c.ratio);
        fitter->SetMode(c.mode);
        LayoutRebuilder::RunLayoutPass();
        ExpectRect(TreeDump::RectInParent(*node), c.expected, c.name);
        // Every case starts from a new 100 x 80 node, so no size or mode carries over from the
        // case before.
        Node::DestroyImmediate(node);
    }
}

TEST_F(AspectRatioFitterTest, FollowsTheParentAndANewRatio) {
    Node* parent = MakeRoot("Button", {400, 200});
    Node* preview = MakeNode(parent, "Preview", {10, 10});
    auto* fitter = preview->AddComponent<AspectRatioFitter>();
    fitter->SetMode(AspectMode::EnvelopeParent);
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*preview), {-200, -200, 400, 400}, "square");

    // The picture arrives: 3:2.
    fitter->SetAspectRatio(1.5f);
    // At 3:2 the full width of 400 needs a height of 400 / 1.5 = 266.667, which still covers the
    // parent's 200.
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*preview), {-200, -133.333f, 400, 266.667f}, "3:2");

    // The button becomes tall and narrow.
    parent->SetSizeDelta({100, 300});
    // Now height decides: covering 300 takes a width of 300 * 1.5 = 450, while matching the width
    // of 100 would give a height of only 66.7.
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*preview), {-225, -150, 450, 300}, "tall parent");
}

TEST_F(AspectRatioFitterTest, KeepsARatioForAWidthGivenByALayoutGroup) {
    Node* row = MakeRoot("Row", {300, 100});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    // The group must leave heights alone here, so that it sets the width and the fitter derives
    // the height from it.
    layout->SetControlsChildHeight(false);
    layout->SetForcesChildExpandHeight(false);
    Node* first = AddElement(row, "First", {.preferredWidth = 100});
    Node* second = AddElement(row, "Second", {.preferredWidth = 100});
    for (Node* node : {first, second}) {
        auto* fitter = node->AddComponent<AspectRatioFitter>();
        fitter->SetMode(AspectMode::WidthControlsHeight);
        fitter->SetAspectRatio(2);
    }
    LayoutRebuilder::RunLayoutPass();
    // Each is 150 wide (force-expanded), so 75 high, at the top of the row.
    ExpectRect(TreeDump::RectInParent(*first), FromTopLeft(*row, 0, 0, 150, 75), "First");
    ExpectRect(TreeDump::RectInParent(*second), FromTopLeft(*row, 150, 0, 150, 75), "Second");
}

TEST_F(AspectRatioFitterTest, RefusesRatiosThatWouldMakeInfiniteSizes) {
    Node* node = MakeNode(MakeRoot("Parent", {100, 100}), "Preview", {100, 100});
    auto* fitter = node->AddComponent<AspectRatioFitter>();
    // The limits are applied by the setter, so they can be read back without a layout pass.
    fitter->SetAspectRatio(0);
    EXPECT_FLOAT_EQ(fitter->AspectRatio(), AspectRatioFitter::MinRatio);
    fitter->SetAspectRatio(1e9f);
    EXPECT_FLOAT_EQ(fitter->AspectRatio(), AspectRatioFitter::MaxRatio);
}

}  // namespace
}  // namespace orvia
