#pragma once

#include "engine/layout/LayoutGroup.h"

namespace orvia {

// Places the children of its node in a grid of equal cells (CellSize apart by Spacing), filling
// rows first or columns first from the start corner. The number of columns or rows is fixed by
// the constraint, or, when Flexible, as many cells as fit the group's width (rows first) or
// height (columns first). The grid as a whole sits inside the padding as the child alignment
// says; children get exactly the cell size, whatever their own layout elements ask for.
// Owned by its node; main thread only.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    // Which way cells are filled first.
    enum class Axis { Horizontal, Vertical };
    enum class ConstraintMode { Flexible, FixedColumnCount, FixedRowCount };

    Corner StartCorner() const { return _startCorner; }
    void SetStartCorner(Corner corner) { SetProperty(_startCorner, corner); }
    Axis StartAxis() const { return _startAxis; }
    void SetStartAxis(Axis axis) { SetProperty(_startAxis, axis); }
    Vec2 CellSize() const { return _cellSize; }
    void SetCellSize(Vec2 size) { SetProperty(_cellSize, size); }
    Vec2 Spacing() const { return _spacing; }
    void SetSpacing(Vec2 spacing) { SetProperty(_spacing, spacing); }
    ConstraintMode Constraint() const { return _constraint; }
    void SetConstraint(ConstraintMode constraint) { SetProperty(_constraint, constraint); }
    // Columns for FixedColumnCount, rows for FixedRowCount; at least 1.
    int ConstraintCount() const { return _constraintCount; }
    void SetConstraintCount(int count);

    // Columns and rows used by the last computed layout.
    int ColumnCount() const { return _columns; }
    int RowCount() const { return _rows; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    // Sets sizes and positions on both axes: in a flexible grid that fills columns first the
    // columns depend on the height, which is only final in the vertical step.
    void SetLayoutVertical() override;

protected:
    void ComputeAlongAxis(int axis) override;

private:
    void ComputeCells();

    Corner _startCorner = Corner::UpperLeft;
    Axis _startAxis = Axis::Horizontal;
    Vec2 _cellSize{100.0f, 100.0f};
    Vec2 _spacing{0.0f, 0.0f};
    ConstraintMode _constraint = ConstraintMode::Flexible;
    int _constraintCount = 2;
    int _columns = 0;
    int _rows = 0;
};

}  // namespace orvia
