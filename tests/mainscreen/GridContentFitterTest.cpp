/*
 * Checks how a grid's cells are fitted to its width, and what happens when the fitter is destroyed
 * early. The fitting takes two frames: the square cell size is there by the end of the first, the
 * minimum height only after the second, so the first test steps one frame at a time and checks in
 * between. The other test destroys the node before a frame has run and passes if the following
 * frames run through.
 */
#include "mainscreen/GridContentFitter.h"

#include "engine/layout/GridLayoutGroup.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "mainscreen/LevelListTestSupport.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

class GridContentFitterTest : public ::testing::Test {
protected:
    testing::ListScene scene;
};

TEST_F(GridContentFitterTest, SquareCellsOfAboutFiveHundredAcrossTheGridsWidth) {
    struct Case {
        const char* name;
        float width;
        // Expected edge of the square cell: 1080 gives 505, 1600 gives 500, and 1499 stays at two
        // columns of 714.5 each.
        float side;
    };
    // Padding 20 either side, 30 between cells.
    const Case cases[] = {
        {"two cells", 1080.0f, (1080.0f - 40.0f - 30.0f) / 2.0f},
        {"three cells", 1600.0f, (1600.0f - 40.0f - 60.0f) / 3.0f},
        {"just under a third cell", 1499.0f, (1499.0f - 40.0f - 30.0f) / 2.0f},
        {"narrower than one cell: a single column", 420.0f, 420.0f - 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = scene.AddNode("Parent", {c.width, 1500.0f});
        Node* node = parent->CreateChild("Grid");
        node->StretchToParent();
        auto* grid = node->AddComponent<GridLayoutGroup>();
        grid->SetPadding(RectOffset{20, 20, 0, 0});
        grid->SetSpacing({30.0f, 30.0f});
        auto* element = node->AddComponent<LayoutElement>();
        node->AddComponent<GridContentFitter>();
        // Kept so that a fitter that did nothing cannot pass by way of a matching default.
        const Vec2 before = grid->CellSize();

        scene.App().StepFrames(1);
        EXPECT_NEAR(grid->CellSize().x, c.side, 1e-3f) << "at the end of the first frame";
        EXPECT_NEAR(grid->CellSize().y, c.side, 1e-3f);
        EXPECT_NE(grid->CellSize(), before);
        EXPECT_LT(element->MinHeight(), 0.0f) << "the height waits for the next frame";
        scene.App().StepFrames(1);
        EXPECT_EQ(element->MinHeight(), 1500.0f) << "as tall as its parent at least";
        // The old parent goes, with a frame to finish, before the next row adds its own.
        Node::Destroy(parent);
        scene.App().StepFrames(1);
    }
}

TEST_F(GridContentFitterTest, AFitterGoneBeforeItsFrameEndsDoesNothing) {
    Node* parent = scene.AddNode("Parent", {1080.0f, 1500.0f});
    Node* node = parent->CreateChild("Grid");
    node->AddComponent<GridLayoutGroup>();
    node->AddComponent<GridContentFitter>();
    // Started, then destroyed within the same frame: the waits end with it.
    node->GetComponent<GridContentFitter>()->Start();
    Node::DestroyImmediate(node);
    // More frames than the two a fitting takes, so a wait left behind would have resumed on the
    // destroyed component.
    scene.App().StepFrames(3);
    SUCCEED();
}

}  // namespace
}  // namespace orvia
