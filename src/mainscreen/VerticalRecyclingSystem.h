#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "mainscreen/IRecyclingSystemElement.h"
#include "mainscreen/LayoutSettings.h"
#include "mainscreen/RecyclingSystem.h"
#include "tasks/TypeName.h"
#include "ui/Pool.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvia {

// The recycling grid of a vertical list: rows of LayoutSettings::Columns cells, read left to
// right and top to bottom, of which only a pool exists. The pool is taken from the element pool
// once, when the system is made: at least MinPoolSize cells (or one per item for a shorter list)
// and enough rows to cover MinPoolCoverage viewport heights. When the content scrolls up far
// enough that the top row is more than RecyclingThreshold of the viewport's height above the
// viewport, its cells are moved below the bottom row and rebound to the next items; scrolling
// down does the mirror image. No cell is created or destroyed while scrolling.
//
// The content is anchored at its top centre and always spans exactly the rows the cells occupy:
// when rows leave or join at its top, cells and content are shifted together by whole rows, so
// nothing moves on screen and the content's position stays small however far the list scrolls.
// The cells are anchored at their top-left corner and placed from the content's top-left corner.
// An item always sits in the column of its index (index mod Columns), whichever row the grid was
// opened at, so the first row is full however the list was reached.
//
// TCell is a pooled component (it has a template in the element pool) that shows one TData
// through IRecyclingSystemElement. Owned by the list that made it; main thread only.
template <typename TCell, typename TData>
class VerticalRecyclingSystem final : public RecyclingSystem {
    static_assert(std::is_base_of_v<IRecyclingSystemElement<TData>, TCell>,
                  "the cells of a recycling grid implement IRecyclingSystemElement of its data");

public:
    // Makes the pool under `content` and binds it starting at the row that holds
    // `defaultActiveElement`.
    VerticalRecyclingSystem(orvia::LayoutSettings& layoutSettings, Node* viewport, Node* content,
                            std::vector<TData> dataSource, int defaultActiveElement)
        : RecyclingSystem(layoutSettings, viewport, content), _dataSource(std::move(dataSource)) {
        Node* contentNode = Content();
        if (!contentNode || !Viewport()) {
            Log::Error("[Recycling] A grid needs its viewport and its content; it stays empty");
            return;
        }
        AnchorAtTopCentre(*contentNode);
        contentNode->SetAnchoredPosition(Vec2(0.0f));
        SetRecyclingBounds();
        const int columns = Columns();
        int start = std::max(defaultActiveElement, 0) / columns * columns;
        CreateCellPool(start);
        _currentItemCount = std::clamp(start + _poolSize, 0, ItemCount());
        _topMostCellIndex = 0;
        _bottomMostCellIndex = _poolSize - 1;
        FitContentHeight();
        AnchorAtTopCentre(*contentNode);
    }

    Vec2 OnValueChangedListener(Vec2 direction) override {
        if (_recycling || _cellPool.empty() || !Content() || !Viewport() || !IsPoolAlive()) {
            return Vec2(0.0f);
        }
        SetRecyclingBounds();
        if (direction.y > 0.0f && TopEdge(_bottomMostCellIndex) > _recyclableViewBounds.y) {
            return RecycleTopToBottom();
        }
        if (direction.y < 0.0f && BottomEdge(_topMostCellIndex) < _recyclableViewBounds.Max().y) {
            return RecycleBottomToTop();
        }
        return Vec2(0.0f);
    }

    void Clear() override {
        for (const Handle<TCell>& cell : _cachedCells) {
            if (TCell* alive = cell.Get()) {
                Pool::Release(alive);
            }
        }
        _cachedCells.clear();
        _cellPool.clear();
        _poolSize = 0;
        _currentItemCount = 0;
        _topMostCellIndex = 0;
        _bottomMostCellIndex = -1;
    }

    // --- What the grid holds (tests, diagnostics) ------------------------------------------
    const std::vector<TData>& DataSource() const { return _dataSource; }
    int PoolSize() const { return _poolSize; }
    // The cell at a place of the pool (pool order, not screen order); null once it is gone.
    TCell* Cell(int poolIndex) const { return _cachedCells[static_cast<std::size_t>(poolIndex)].Get(); }
    // The index, in the data, just past the item of the bottom-most cell.
    int CurrentItemCount() const { return _currentItemCount; }
    // The index, in the data, of the item of the top-most cell.
    int FirstItemIndex() const { return _currentItemCount - _poolSize; }
    int TopMostCellIndex() const { return _topMostCellIndex; }
    int BottomMostCellIndex() const { return _bottomMostCellIndex; }
    int TopMostCellColumn() const { return _topMostCellColumn; }
    int BottomMostCellColumn() const { return _bottomMostCellColumn; }
    float CellWidth() const { return _cellWidth; }
    float CellHeight() const { return _cellHeight; }
    // The world-space band outside which cells are recycled, as of the last scroll event.
    const Rect& RecyclableViewBounds() const { return _recyclableViewBounds; }

private:
    int ItemCount() const { return static_cast<int>(_dataSource.size()); }
    int Columns() const { return std::max(1, _layoutSettings->Columns); }
    Vec2 Space() const { return _layoutSettings->Padding.Space; }
    float RowPitch() const { return _cellHeight + Space().y; }
    float ColumnX(int column) const {
        return _layoutSettings->Padding.Left + (_cellWidth + Space().x) * static_cast<float>(column);
    }

    static void AnchorAtTopCentre(Node& node) {
        const Vec2 size = node.Size();
        node.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        node.SetPivot({0.5f, 1.0f});
        node.SetSizeDelta(size);
    }

    Node* CellNode(int poolIndex) const { return _cellPool[static_cast<std::size_t>(poolIndex)].Get(); }

    // Cells die only with their scene, and the list with them; a grid that lost one stops.
    bool IsPoolAlive() const {
        for (const Handle<Node>& cell : _cellPool) {
            if (!cell) {
                return false;
            }
        }
        return true;
    }

    float TopEdge(int poolIndex) const { return CellNode(poolIndex)->WorldRect().Max().y; }
    float BottomEdge(int poolIndex) const { return CellNode(poolIndex)->WorldRect().y; }

    // The viewport's world rect, widened above and below by the recycling threshold. Taken anew
    // at every scroll, since the screen can change size.
    void SetRecyclingBounds() {
        Viewport()->WorldCorners(_corners);
        const float threshold = RecyclingThreshold * (_corners[2].y - _corners[0].y);
        _recyclableViewBounds =
            Rect::MinMax({_corners[0].x, _corners[0].y - threshold}, {_corners[2].x, _corners[2].y + threshold});
    }

    void CreateCellPool(int& start) {
        _topMostCellColumn = 0;
        _bottomMostCellColumn = 0;
        _cellWidth = _layoutSettings->CellSize.x;
        _cellHeight = _layoutSettings->CellSize.y;
        const int columns = Columns();
        const float pitch = RowPitch();
        const float viewportHeight = Viewport()->Size().y;
        const float requiredCoverage = MinPoolCoverage * viewportHeight;
        // All rows but the top one must reach past the viewport by a threshold's worth and more
        // below it when the top row is about to leave, or the content's edge would come into
        // view mid-list and the scroll view would spring it back. Only tall cells need more
        // rows for that than the coverage above gives.
        const float requiredReach = (1.0f + 2.0f * RecyclingThreshold) * viewportHeight;
        const int minSize = std::min(MinPoolSize, ItemCount());
        // Without a height nothing covers anything: the minimum is all that is made.
        const bool isMeasurable = _cellHeight > 0.0f;
        float y = 0.0f;
        float coverage = 0.0f;
        int rows = 0;
        const auto needsMore = [&] {
            return _poolSize < minSize ||
                   (isMeasurable && (coverage < requiredCoverage ||
                                     static_cast<float>(rows - 1) * pitch < requiredReach));
        };
        Node* content = Content();
        while (_poolSize < ItemCount() && needsMore()) {
            TCell* cell = Pool::Get<TCell>(content);
            if (!cell) {
                Log::Error("[Recycling] The element pool has no {0}; the grid keeps {1} cells",
                           TypeName::Of<TCell>(), _poolSize);
                break;
            }
            Node* node = cell->GetNode();
            node->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
            node->SetPivot({0.0f, 1.0f});
            node->SetLocalScale(1.0f);
            node->SetSizeDelta({_cellWidth, _cellHeight});
            node->SetAnchoredPosition({ColumnX(_bottomMostCellColumn), y});
            _cellPool.emplace_back(node);
            _cachedCells.emplace_back(cell);
            if (++_bottomMostCellColumn == columns) {
                _bottomMostCellColumn = 0;
                y -= pitch;
                coverage += _cellHeight;
                ++rows;
            }
            ++_poolSize;
        }
        // Near the end the pool starts early enough to reach the last items, at the start of a row.
        const int lastStart = std::max(0, (ItemCount() - _poolSize) / columns * columns);
        start = std::clamp(start, 0, lastStart);
        for (int i = 0; i < _poolSize; ++i) {
            if (TCell* cell = Cell(i)) {
                cell->SetData(_dataSource[static_cast<std::size_t>(start + i)]);
            }
        }
        _bottomMostCellColumn = (_bottomMostCellColumn + columns - 1) % columns;
    }

    void Rebind(int poolIndex, int itemIndex) {
        if (TCell* cell = Cell(poolIndex)) {
            cell->Reset();
            cell->SetData(_dataSource[static_cast<std::size_t>(itemIndex)]);
        }
    }

    // Moves every cell by `dy` and the content by -dy: nothing moves on screen. Positions are
    // snapped to whole rows so that thousands of shifts leave no drift.
    void ShiftCells(float dy) {
        const float pitch = RowPitch();
        for (const Handle<Node>& handle : _cellPool) {
            Node* cell = handle.Get();
            Vec2 position = cell->AnchoredPosition();
            position.y += dy;
            if (pitch > 0.0f) {
                position.y = -std::round(-position.y / pitch) * pitch;
            }
            cell->SetAnchoredPosition(position);
        }
        Node* content = Content();
        content->SetAnchoredPosition(content->AnchoredPosition() - Vec2(0.0f, dy));
    }

    // The content's height covers the rows from the top row (at the content's top) down to
    // the row of the bottom-most cell.
    void FitContentHeight() {
        Node* content = Content();
        if (_poolSize == 0) {
            content->SetHeight(0.0f);
            return;
        }
        const float pitch = RowPitch();
        const float bottomY = CellNode(_bottomMostCellIndex)->AnchoredPosition().y;
        const int rows = pitch > 0.0f ? static_cast<int>(std::lround(-bottomY / pitch)) + 1 : 1;
        content->SetHeight(static_cast<float>(rows) * _cellHeight + static_cast<float>(rows - 1) * Space().y);
    }

    // The top rows have left the band above the viewport: their cells go below the bottom row
    // and show the next items.
    Vec2 RecycleTopToBottom() {
        _recycling = true;
        const int columns = Columns();
        const float pitch = RowPitch();
        int rowsRemoved = 0;
        float y = CellNode(_bottomMostCellIndex)->AnchoredPosition().y;
        while (_currentItemCount < ItemCount() && BottomEdge(_topMostCellIndex) > _recyclableViewBounds.Max().y) {
            if (++_bottomMostCellColumn == columns) {
                _bottomMostCellColumn = 0;
                y = CellNode(_bottomMostCellIndex)->AnchoredPosition().y - pitch;
            }
            CellNode(_topMostCellIndex)->SetAnchoredPosition({ColumnX(_bottomMostCellColumn), y});
            if (++_topMostCellColumn == columns) {
                _topMostCellColumn = 0;
                ++rowsRemoved;
            }
            Rebind(_topMostCellIndex, _currentItemCount);
            _bottomMostCellIndex = _topMostCellIndex;
            _topMostCellIndex = (_topMostCellIndex + 1) % _poolSize;
            ++_currentItemCount;
        }
        // The rows that left the top are taken off the content's top: cells up, content down.
        const float shift = static_cast<float>(rowsRemoved) * pitch;
        if (rowsRemoved > 0) {
            ShiftCells(shift);
        }
        FitContentHeight();
        _recycling = false;
        return {0.0f, -shift};
    }

    // The bottom rows have left the band below the viewport: their cells go above the top row
    // and show the items before it.
    Vec2 RecycleBottomToTop() {
        _recycling = true;
        const int columns = Columns();
        const float pitch = RowPitch();
        int rowsAdded = 0;
        float y = CellNode(_topMostCellIndex)->AnchoredPosition().y;
        while (_currentItemCount > _poolSize && TopEdge(_bottomMostCellIndex) < _recyclableViewBounds.y) {
            if (--_topMostCellColumn < 0) {
                _topMostCellColumn = columns - 1;
                ++rowsAdded;
                y = CellNode(_topMostCellIndex)->AnchoredPosition().y + pitch;
            }
            CellNode(_bottomMostCellIndex)->SetAnchoredPosition({ColumnX(_topMostCellColumn), y});
            if (--_bottomMostCellColumn < 0) {
                _bottomMostCellColumn = columns - 1;
            }
            Rebind(_bottomMostCellIndex, _currentItemCount - _poolSize - 1);
            --_currentItemCount;
            _topMostCellIndex = _bottomMostCellIndex;
            _bottomMostCellIndex = (_bottomMostCellIndex - 1 + _poolSize) % _poolSize;
        }
        // The rows that joined above the content's top are taken in: cells down, content up.
        const float shift = static_cast<float>(rowsAdded) * pitch;
        if (rowsAdded > 0) {
            ShiftCells(-shift);
        }
        FitContentHeight();
        _recycling = false;
        return {0.0f, shift};
    }

    std::vector<TData> _dataSource;
    float _cellWidth = 0.0f;
    float _cellHeight = 0.0f;
    std::vector<Handle<Node>> _cellPool;
    int _poolSize = 0;
    std::vector<Handle<TCell>> _cachedCells;
    Rect _recyclableViewBounds;
    Vec2 _corners[4]{};
    bool _recycling = false;
    int _currentItemCount = 0;
    int _topMostCellIndex = 0;
    int _bottomMostCellIndex = -1;
    int _topMostCellColumn = 0;
    int _bottomMostCellColumn = 0;
};

}  // namespace orvia
