#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "tasks/Task.h"

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class CanvasGroup;
class GridLayoutGroup;
class HiddenListItem;
class Node;
class ScrollView;

// The level screen's strip of the items still to find: one pooled icon (HiddenListItem) per item,
// one after the other in a scroll view, in the order they were added: a row that scrolls
// sideways under a portrait picture, or a column that scrolls up and down beside a landscape one
// (SetArrangement, which the level screen changes with the window's shape). A found item's icon
// plays its found animation and then leaves the strip, and the row closes the gap. When the last
// icon has left (the level is complete) the empty strip fades out with its panel; icons added
// later bring it back at once. Clear releases every icon at once; an animation still running then
// leaves the strip alone, so a restart that adds the same item again keeps its new icon.
//
// The rules (Gameplay) fill and empty it; the level screen's layout owns it through its node.
// Main thread only.
class HiddenListView final : public Component {
public:
    // Fills `node` with the strip's parts (a rounded panel, the scroll view and its row) and
    // returns the strip. The node keeps the size its parent gives it.
    static HiddenListView* Build(Node& node);

    // How long an emptied strip takes to fade out.
    static constexpr float EmptyFadeSeconds = 0.3f;

    enum class Arrangement {
        Row,     // left to right, scrolled sideways
        Column,  // two a line, top to bottom, scrolled up and down
    };

    void SetParts(Node* itemContainer, ScrollView* scrollRect, GridLayoutGroup* layout, CanvasGroup* group = nullptr);
    // The strip's fade: fully shown while it holds icons, faded out once emptied by finds.
    CanvasGroup* Group() const { return _group.Get(); }
    Arrangement GetArrangement() const { return _arrangement; }
    // Lays the icons out as a row or a column (at once) and scrolls back to the first one.
    void SetArrangement(Arrangement arrangement);
    Node* ItemContainer() const { return _itemContainer.Get(); }
    ScrollView* ScrollRect() const { return _scrollRect.Get(); }

    // Takes an icon from the pool as the last one of the row and lays the row out at once, so
    // the icon has its place in this frame. An id already in the strip gets a fresh icon.
    void AddItem(const std::string& id, std::shared_ptr<const Sprite> sprite);

    struct Entry {
        std::string Id;
        std::shared_ptr<const Sprite> Icon;
    };
    // The same for many icons at once, with the row laid out once at the end: a level of
    // thousands of items would otherwise lay the whole row out again for each icon.
    void AddItems(std::span<const Entry> entries);
    // Runs the icon's found animation and then takes it out of the strip, unless Clear came
    // first. Nothing for an id the strip does not hold. Callers need not wait for it.
    Task<> PlayFoundAnimation(std::string id);
    // Releases every icon to the pool.
    void Clear();

    // The icon of an id, or null.
    HiddenListItem* Item(std::string_view id) const;
    std::size_t Count() const { return _items.size(); }
    // The ids of the icons in the row, left to right.
    std::vector<std::string> Ids() const;

private:
    // Takes an icon for the item from the pool (a fresh one for an id already there).
    void Place(const std::string& id, std::shared_ptr<const Sprite> sprite);
    // Lays the row (or column) out at once, so that every icon has its place in this frame.
    void LayOutLine();
    // Shows the strip at once (icons are coming in).
    void Show();
    // Fades the emptied strip out.
    void FadeOut();
    Handle<Node> _itemContainer;
    Handle<CanvasGroup> _group;
    Handle<ScrollView> _scrollRect;
    Handle<GridLayoutGroup> _layout;
    Arrangement _arrangement = Arrangement::Row;
    std::map<std::string, Handle<HiddenListItem>, std::less<>> _items;
    std::stop_source _clearToken;
};

}  // namespace orvia
