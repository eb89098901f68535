/*
 * Measures and places equal cells in two stages that share the child list and the slots. The
 * CalculateLayoutInput methods report how much room the grid asks for on each axis; ComputeCells
 * then fits columns and rows into the size the group really has and writes an offset and size for
 * each child into its slot. ComputeAlongAxis and SetLayoutVertical both go through ComputeCells,
 * so the result always covers both axes. Measuring the height of a flexible grid reads the group's
 * own width, so the width has to be settled first.
 */
#include "engine/layout/GridLayoutGroup.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvia {

namespace {

int CeilToInt(float value) { return static_cast<int>(std::ceil(value)); }

// How many cells of `cell` fit in `available` with `spacing` between them (at least one); the
// small tolerance keeps an exact fit from losing a cell to rounding.
int CellsThatFit(float available, float cell, float spacing) {
    // A step of zero or less would divide by zero or give a negative count, so the line counts as
    // endless; callers only divide by the result or clamp it.
    if (cell + spacing <= 0.0f) {
        return INT_MAX;
    }
    // The last cell needs no spacing after it, so one spacing is added to the room: 320 with cells
    // of 100 and spacing 10 gives 330 / 110 = 3. The lower limit of 1 also keeps the result usable
    // as a divisor.
    return std::max(1, static_cast<int>(std::floor((available + spacing + 0.001f) / (cell + spacing))));
}

}  // namespace

// At least 1, because the count is a divisor in both the measuring and the placing code.
void GridLayoutGroup::SetConstraintCount(int count) { SetProperty(_constraintCount, std::max(1, count)); }

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(_children.size());
    int minColumns = 1;
    int preferredColumns = 1;
    switch (_constraint) {
        case ConstraintMode::FixedColumnCount:
            minColumns = preferredColumns = _constraintCount;
            break;
        // Rounds up to whole columns: 7 children in 3 rows give 2.33, so 3 columns. The 0.001
        // taken off keeps an exact division such as 6 / 3 at 2 if rounding pushes it slightly
        // above.
        case ConstraintMode::FixedRowCount:
            minColumns = preferredColumns =
                CeilToInt(static_cast<float>(count) / static_cast<float>(_constraintCount) - 0.001f);
            break;
        case ConstraintMode::Flexible:
            minColumns = 1;
            // Prefers a roughly square grid: 10 children ask for 4 columns.
            preferredColumns = CeilToInt(std::sqrt(static_cast<float>(count)));
            break;
    }
    const float padding = static_cast<float>(Padding().Horizontal());
    // Each column is counted with a spacing after it and the last spacing is taken off again: 3
    // columns of 100 with spacing 10 ask for 330 - 10 = 320 plus the padding.
    SetLayoutInputForAxis(padding + (_cellSize.x + _spacing.x) * static_cast<float>(minColumns) - _spacing.x,
                          padding + (_cellSize.x + _spacing.x) * static_cast<float>(preferredColumns) - _spacing.x,
                          -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(_children.size());
    int minRows = 0;
    switch (_constraint) {
        case ConstraintMode::FixedColumnCount:
            minRows = CeilToInt(static_cast<float>(count) / static_cast<float>(_constraintCount) - 0.001f);
            break;
        case ConstraintMode::FixedRowCount:
            minRows = _constraintCount;
            break;
        case ConstraintMode::Flexible: {
            const int columns = CellsThatFit(OwnSize().x - static_cast<float>(Padding().Horizontal()),
                                             _cellSize.x, _spacing.x);
            // With room for 3 columns, 10 children need 4 rows.
            minRows = CeilToInt(static_cast<float>(count) / static_cast<float>(columns));
            break;
        }
    }
    const float space = static_cast<float>(Padding().Vertical()) +
                        (_cellSize.y + _spacing.y) * static_cast<float>(minRows) - _spacing.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::ComputeAlongAxis(int /*axis*/) { ComputeCells(); }

void GridLayoutGroup::SetLayoutVertical() {
    ComputeCells();
    ApplyAlongAxis(0);
    ApplyAlongAxis(1);
}

void GridLayoutGroup::ComputeCells() {
    const int count = static_cast<int>(_children.size());
    _columns = 0;
    _rows = 0;
    if (count == 0) {
        return;
    }
    const Vec2 size = OwnSize();
    int cellCountX = 1;
    int cellCountY = 1;
    switch (_constraint) {
        case ConstraintMode::FixedColumnCount:
            cellCountX = _constraintCount;
            if (count > cellCountX) {
                cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
            }
            break;
        case ConstraintMode::FixedRowCount:
            cellCountY = _constraintCount;
            if (count > cellCountY) {
                cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
            }
            break;
        case ConstraintMode::Flexible:
            cellCountX = CellsThatFit(size.x - static_cast<float>(Padding().Horizontal()), _cellSize.x, _spacing.x);
            cellCountY = CellsThatFit(size.y - static_cast<float>(Padding().Vertical()), _cellSize.y, _spacing.y);
            break;
    }

    // cellsPerMainAxis is the length of a line before wrapping and stays unclamped for the index
    // arithmetic below; actualX and actualY size the block that gets aligned. Two children in 3
    // fixed columns make a block 2 wide, so centring centres those two.
    int cellsPerMainAxis = 1;
    int actualX = 1;
    int actualY = 1;
    if (_startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, count);
        // A fixed row count is kept, up to the number of children, even when filling by rows uses
        // fewer: 4 children in 3 fixed rows go 2 to a row and fill 2 rows, yet the block stays 3
        // high. The other start axis does the same for fixed columns.
        actualY = _constraint == ConstraintMode::FixedRowCount
                      ? std::min(cellCountY, count)
                      : std::clamp(cellCountY, 1, CeilToInt(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = _constraint == ConstraintMode::FixedColumnCount
                      ? std::min(cellCountX, count)
                      : std::clamp(cellCountX, 1, CeilToInt(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)));
    }
    _columns = actualX;
    _rows = actualY;

    const Vec2 required{static_cast<float>(actualX) * _cellSize.x + static_cast<float>(actualX - 1) * _spacing.x,
                        static_cast<float>(actualY) * _cellSize.y + static_cast<float>(actualY - 1) * _spacing.y};
    const Vec2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    // Relies on the order of the Corner values: odd ones are on the right, the last two at the
    // bottom.
    const int corner = static_cast<int>(_startCorner);
    const bool fromRight = corner % 2 == 1;
    const bool fromBottom = corner / 2 == 1;

    for (int i = 0; i < count; ++i) {
        // With 3 cells to a row, child 5 lands in column 2, row 1; starting from the right mirrors
        // it to column 0.
        int column = _startAxis == Axis::Horizontal ? i % cellsPerMainAxis : i / cellsPerMainAxis;
        int row = _startAxis == Axis::Horizontal ? i / cellsPerMainAxis : i % cellsPerMainAxis;
        if (fromRight) {
            column = actualX - 1 - column;
        }
        if (fromBottom) {
            row = actualY - 1 - row;
        }
        Slot& slot = _slots[static_cast<std::size_t>(i)];
        slot.offset = {start.x + (_cellSize.x + _spacing.x) * static_cast<float>(column),
                       start.y + (_cellSize.y + _spacing.y) * static_cast<float>(row)};
        slot.size = _cellSize;
        slot.scale = Vec2(1.0f);
    }
}

}  // namespace orvia
