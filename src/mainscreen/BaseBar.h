#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/widgets/ScrollView.h"
#include "ui/Pool.h"

#include <utility>
#include <vector>

namespace orvia {

// The horizontal normalised scroll position that centres an item of a sideways-scrolling row as
// far as the ends allow: with `viewWidth` the width of the scroll view's rect, `containerWidth`
// the width of the row and `itemCenter` the item's centre measured from the row's left edge,
// t = clamp(C / (C - W) * (X / C - 0.5), -0.5, 0.5) and the answer is t + 0.5. A row that is
// not wider than its view cannot scroll and answers 0. Pure; any thread.
float BarPositionCentering(float viewWidth, float containerWidth, float itemCenter);

// A horizontally scrolling row of pooled buttons, one per data item, in the order they were
// added: the main screen's category tabs (NavigationBar) and the promoted games (CrossPromoBar).
// AddItem takes a TButton from the element pool into `Container`, binds it to its item and lays
// the row out at once, so the new button has its final place before the next line of code looks
// at it; Clear gives every button back to the pool. Subclasses hear about each button through
// OnItemAdded and OnItemRemoved.
//
// TButton is a pooled ListElement of TData (a component on the button's root node with
// SetData). The bar's `Container` is the row (a layout group that places the buttons), `Scroll`
// the scroll view around it. Lives on the bar's scene object; main thread only.
template <typename TButton, typename TData>
class BaseBar : public Component {
public:
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    ScrollView* Scroll() const { return _scroll.Get(); }
    void SetScroll(ScrollView* scroll) { _scroll = scroll; }

    // The buttons, in the order of adding.
    const std::vector<Handle<TButton>>& Items() const { return _items; }
    // The button added last.
    TButton* ListItem() const { return _listItem.Get(); }

    // Takes a button from the pool into the row, binds it to `data` and lays the row out.
    // Null (the pool has logged why) when the pool has no such button.
    virtual TButton* AddItem(TData data) {
        Node* container = _container.Get();
        if (!container) {
            return nullptr;
        }
        TButton* button = Pool::Get<TButton>(container);
        if (!button) {
            return nullptr;
        }
        _items.emplace_back(button);
        _listItem = button;
        // A button that was shrunk by an animation before it went back to the pool comes back whole.
        button->GetNode()->SetLocalScale(1.0f);
        button->SetData(std::move(data));
        OnItemAdded(button);
        LayoutRebuilder::ForceRebuildLayoutImmediate(container);
        return button;
    }

    // Gives every button back to the pool, in order, after telling OnItemRemoved.
    virtual void Clear() {
        // Moved out first: a hook may look at Items while the row empties.
        std::vector<Handle<TButton>> items = std::move(_items);
        _items.clear();
        for (const Handle<TButton>& item : items) {
            if (TButton* button = item.Get()) {
                OnItemRemoved(button);
                Pool::Release(button);
            }
        }
        _listItem.Reset();
    }

    // The scroll view's normalised position (0 to 1 on each axis).
    Vec2 GetNormalizedPosition() const {
        const ScrollView* scroll = _scroll.Get();
        return scroll ? scroll->NormalizedPosition() : Vec2(0.0f);
    }
    // Sets both axes of the normalised position to `position`.
    void SetNormalizedPosition(float position) {
        if (ScrollView* scroll = _scroll.Get()) {
            scroll->SetNormalizedPosition(Vec2(position));
        }
    }

    // Scrolls the row so that `item` sits in the middle of the view, or as near to it as the
    // row's ends allow.
    void NormalizeByElement(TButton* item) {
        ScrollView* scroll = _scroll.Get();
        const Node* container = _container.Get();
        if (!item || !scroll || !container) {
            return;
        }
        const Node* node = item->GetNode();
        const float containerWidth = container->Size().x;
        // The item's centre from the row's left edge: its pivot in the row's space plus the
        // pivot-relative centre of its rect, less the row's left edge (which is pivot-relative too).
        const float center = node->LocalPosition().x + node->LocalRect().Center().x - container->LocalRect().Min().x;
        const float viewWidth = scroll->GetNode()->Size().x;
        scroll->StopMovement();
        scroll->SetNormalizedPosition({BarPositionCentering(viewWidth, containerWidth, center), 0.5f});
    }

protected:
    virtual void OnItemAdded(TButton* button) {}
    virtual void OnItemRemoved(TButton* button) {}

private:
    Handle<Node> _container;
    Handle<ScrollView> _scroll;
    std::vector<Handle<TButton>> _items;
    Handle<TButton> _listItem;
};

}  // namespace orvia
