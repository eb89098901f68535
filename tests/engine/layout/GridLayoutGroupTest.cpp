/*
 * Checks how a grid group arranges equal cells: which cell goes where, how the block is aligned
 * inside the padding, what size the grid reports, and that a changed setting takes effect on the
 * next pass. The fixture builds a fresh grid with a given number of children, and the placement
 * tests compare child rects with offsets from the grid's top left corner. The main test runs a
 * table of configurations and checks both the rects the grid calculates and those a layout pass
 * writes.
 */
#include "engine/layout/GridLayoutGroup.h"
#include "engine/layout/LayoutUtility.h"

#include "support/LayoutTesting.h"

#include <vector>

namespace orvia {
namespace {

using Corner = GridLayoutGroup::Corner;
using StartAxis = GridLayoutGroup::Axis;
using ConstraintMode = GridLayoutGroup::ConstraintMode;

class GridLayoutGroupTest : public testing::LayoutTest {
protected:
    // A 300 x 200 grid of five 50 x 40 cells, 10 apart across and 5 apart down.
    GridLayoutGroup* Build(int children) {
        group = MakeRoot("Grid", {300, 200});
        auto* grid = group->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({50, 40});
        grid->SetSpacing({10, 5});
        // A test may build several grids in turn, so the pointers to the previous grid's cells are
        // dropped before new ones are added.
        cells.clear();
        for (int i = 0; i < children; ++i) {
            // The cells' own layout sizes do not matter to a grid.
            cells.push_back(AddElement(group, "Cell" + std::to_string(i),
                                       {.preferredWidth = 999, .preferredHeight = 999}));
        }
        return grid;
    }

    Node* group = nullptr;
    std::vector<Node*> cells;
};

// Both are counted from zero at the grid's upper left, whatever the start corner, so row 1 lies
// below row 0.
struct CellAt {
    int column, row;
};

struct Case {
    const char* name;
    ConstraintMode constraint;
    int count;
    Corner corner;
    StartAxis axis;
    LayoutGroup::Alignment alignment;
    std::vector<CellAt> expected;
    int columns, rows;
};

// Five cells in three columns need two rows, and five in two rows need three columns. From the
// lower right, the first cell is at column 2, row 1, and the fourth, which begins the second line,
// is at column 2, row 0. In the flexible case five columns take 5 * 50 + 4 * 10 = 290 of the 300,
// and a sixth would need 350.
const Case Cases[] = {
    {"three columns from the upper left", ConstraintMode::FixedColumnCount, 3, Corner::UpperLeft,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, 3, 2},
    {"three columns from the upper right", ConstraintMode::FixedColumnCount, 3, Corner::UpperRight,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}, 3, 2},
    {"three columns from the lower left", ConstraintMode::FixedColumnCount, 3, Corner::LowerLeft,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}, 3, 2},
    {"three columns from the lower right", ConstraintMode::FixedColumnCount, 3, Corner::LowerRight,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}, 3, 2},
    {"three columns filled column by column", ConstraintMode::FixedColumnCount, 3, Corner::UpperLeft,
     StartAxis::Vertical, LayoutGroup::Alignment::UpperLeft, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}, 3, 2},
    {"two rows filled row by row", ConstraintMode::FixedRowCount, 2, Corner::UpperLeft,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, 3, 2},
    {"flexible: as many columns as fit 300 wide", ConstraintMode::Flexible, 0, Corner::UpperLeft,
     StartAxis::Horizontal, LayoutGroup::Alignment::UpperLeft, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 5, 1},
};

TEST_F(GridLayoutGroupTest, FillsCellsFromTheStartCornerAlongTheStartAxis) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        auto* grid = Build(5);
        grid->SetConstraint(c.constraint);
        // A count of 0 marks the flexible case, which has no fixed number of columns or rows to
        // set.
        if (c.count > 0) {
            grid->SetConstraintCount(c.count);
        }
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        grid->SetChildAlignment(c.alignment);
        // Calculated before the pass, so the comparison below shows that the pass writes the same
        // rects the grid computes beforehand.
        const std::vector<Rect> computed = grid->CalculateLayout();
        LayoutRebuilder::RunLayoutPass();
        ASSERT_EQ(computed.size(), 5u);
        EXPECT_EQ(grid->ColumnCount(), c.columns);
        EXPECT_EQ(grid->RowCount(), c.rows);
        for (std::size_t i = 0; i < 5; ++i) {
            // The steps are cell size plus spacing: 50 + 10 = 60 across and 40 + 5 = 45 down.
            const Rect expected = FromTopLeft(*group, 60.0f * static_cast<float>(c.expected[i].column),
                                              45.0f * static_cast<float>(c.expected[i].row), 50, 40);
            ExpectRect(computed[i], expected, "computed " + cells[i]->Name());
            ExpectRect(TreeDump::RectInParent(*cells[i]), expected, "written " + cells[i]->Name());
        }
        // The next case builds its own root, so this one is removed together with its cells.
        Node::DestroyImmediate(group);
    }
}

TEST_F(GridLayoutGroupTest, AlignsTheWholeGridInsideThePadding) {
    auto* grid = Build(5);
    grid->SetConstraint(ConstraintMode::FixedColumnCount);
    grid->SetConstraintCount(3);
    // The order is left, right, top, bottom. With 20 on the left and 10 at the top, the first cell
    // lands at 20 + 55 = 75 across and 10 + 52.5 = 62.5 down.
    grid->SetPadding({20, 0, 10, 0});
    grid->SetChildAlignment(LayoutGroup::Alignment::MiddleCenter);
    LayoutRebuilder::RunLayoutPass();
    // The grid is 170 x 85; the free space beyond the padding is split on both sides.
    const float left = 20 + (300 - 20 - 170) * 0.5f;
    const float top = 10 + (200 - 10 - 85) * 0.5f;
    ExpectRect(TreeDump::RectInParent(*cells[0]), FromTopLeft(*group, left, top, 50, 40), "first");
    // The fifth cell is in the second column of the second row, one step from the first cell in
    // each direction. The unfilled last row is not centred on its own.
    ExpectRect(TreeDump::RectInParent(*cells[4]), FromTopLeft(*group, left + 60, top + 45, 50, 40), "last");
}

TEST_F(GridLayoutGroupTest, ReportsItsSizeForFittersAndParents) {
    auto* grid = Build(5);
    grid->SetConstraint(ConstraintMode::FixedColumnCount);
    grid->SetConstraintCount(3);
    grid->SetPadding({5, 5, 5, 5});
    LayoutRebuilder::RunLayoutPass();
    // With a fixed column count the minimum and preferred widths agree: 10 of padding, 150 of
    // cells and 20 of gaps make 180.
    EXPECT_FLOAT_EQ(LayoutUtility::MinWidth(*group), 10 + 3 * 50 + 2 * 10);
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredWidth(*group), 10 + 3 * 50 + 2 * 10);
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredHeight(*group), 10 + 2 * 40 + 5);

    // A sixth and seventh cell open a third row.
    AddElement(group, "Cell5", {});
    // The sixth cell only fills the second row; it is the seventh that makes a third one
    // necessary, raising the preferred height from 95 to 140.
    AddElement(group, "Cell6", {});
    LayoutRebuilder::RunLayoutPass();
    EXPECT_FLOAT_EQ(LayoutUtility::PreferredHeight(*group), 10 + 3 * 40 + 2 * 5);
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(GridLayoutGroupTest, CellSizeChangeRelaysTheGridOnTheNextPass) {
    auto* grid = Build(2);
    LayoutRebuilder::RunLayoutPass();
    // No explicit mark is made here: setting the cell size must itself request the rebuild. The
    // second cell then starts at 80 + 10 = 90.
    grid->SetCellSize({80, 80});
    LayoutRebuilder::RunLayoutPass();
    ExpectRect(TreeDump::RectInParent(*cells[1]), FromTopLeft(*group, 90, 0, 80, 80), "second cell");
}

}  // namespace
}  // namespace orvia
