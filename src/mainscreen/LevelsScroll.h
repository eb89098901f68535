#pragma once

#include "engine/core/Geometry.h"
#include "mainscreen/BaseBar.h"
#include "mainscreen/LevelButton.h"

#include <memory>
#include <vector>

namespace orvia {

class Level;
class Node;
class ScrollView;

// A short row of level buttons that scrolls sideways and does not recycle: the level end popup's
// suggestions (it passes a handful of levels). One pooled LevelButton per level, in order, placed
// by the row's layout group at once, each sized to CellSize; Clear gives them all back to the
// element pool.
//
// Owned by its node; main thread only.
class LevelsScroll final : public BaseBar<LevelButton, std::shared_ptr<Level>> {
public:
    static constexpr float DefaultSpacing = 32.0f;

    // The look: a clipping, sideways-scrolling viewport with the row "Container" in it.
    static LevelsScroll* Build(Node& node);
    // The same bar laid out as a grid of `columns` equal cells of `cellSize`, rows from the top,
    // centred across the viewport, for a few levels that should all be seen without scrolling.
    static LevelsScroll* BuildGrid(Node& node, int columns, Vec2 cellSize, float spacing);

    void SetParts(Node* container, ScrollView* scroll);
    // The size every button gets.
    Vec2 CellSize() const { return _cellSize; }
    void SetCellSize(Vec2 size) { _cellSize = size; }

    // One button per level, in order, after the ones already there.
    void SetData(const std::vector<std::shared_ptr<Level>>& levels);

protected:
    void OnItemAdded(LevelButton* button) override;

private:
    Vec2 _cellSize = LevelButton::DefaultSize;
};

}  // namespace orvia
