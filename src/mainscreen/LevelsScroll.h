#pragma once

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "mainscreen/LevelButton.h"

#include <memory>
#include <vector>

namespace orvia {

class Level;
class Node;
class ScrollView;

// A short row of level buttons that scrolls sideways and does not recycle: the level end popup's
// suggestions (it passes a handful of levels). One pooled LevelButton per level, in order, placed
// by the row's layout group at once; Clear gives them all back to the element pool.
//
// FIXME: this is the bar of pooled buttons the main screen's tab row is built on, written out for
// level buttons; it moves onto that shared bar once the bar exists.
//
// Owned by its node; main thread only.
class LevelsScroll final : public Component {
public:
    static constexpr float DefaultSpacing = 32.0f;

    // The look: a clipping, sideways-scrolling viewport with the row "Container" in it.
    static LevelsScroll* Build(Node& node);

    Node* Container() const { return _container.Get(); }
    ScrollView* Scroll() const { return _scroll.Get(); }
    void SetParts(Node* container, ScrollView* scroll);
    // The size every button gets.
    Vec2 CellSize() const { return _cellSize; }
    void SetCellSize(Vec2 size) { _cellSize = size; }

    // One button per level, in order, after the ones already there.
    void SetData(const std::vector<std::shared_ptr<Level>>& levels);
    // Takes a button from the pool into the row and binds it to the level; null when the pool
    // has none.
    LevelButton* AddItem(std::shared_ptr<Level> level);
    void Clear();

    // The buttons, in the order they were added.
    const std::vector<Handle<LevelButton>>& Items() const { return _items; }

private:
    Handle<Node> _container;
    Handle<ScrollView> _scroll;
    std::vector<Handle<LevelButton>> _items;
    Handle<LevelButton> _listItem;
    Vec2 _cellSize = LevelButton::DefaultSize;
};

}  // namespace orvia
