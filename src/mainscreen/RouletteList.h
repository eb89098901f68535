#pragma once

#include "mainscreen/RouletteItem.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace orvia {

// A list whose items form a ring: each item's Next is the one added after it, the last item's
// Next is the first, Prev runs the other way, and a single item is its own neighbour. Indices
// wrap round in both directions (-1 is the last item, Count() the first), which is what an
// endless carousel wants from its banners and from its three containers. The list owns its items;
// moving one to the front or the end relinks the same object. Main thread only.
template <typename T>
class RouletteList {
public:
    using ItemType = RouletteItem<T>;

    RouletteList() = default;
    RouletteList(const RouletteList&) = delete;
    RouletteList& operator=(const RouletteList&) = delete;

    // Links the value into the ring after the last item (and so before the first).
    ItemType* Add(T item) {
        _items.push_back(std::make_unique<ItemType>(std::move(item)));
        ItemType* added = _items.back().get();
        if (_items.size() > 1) {
            ItemType* first = _items.front().get();
            ItemType* last = first->_prev;
            last->_next = added;
            added->_prev = last;
            added->_next = first;
            first->_prev = added;
        }
        return added;
    }

    // The ring item at `index`, wrapping round; nullptr for an empty list.
    ItemType* Item(int index) const {
        if (_items.empty()) {
            return nullptr;
        }
        return _items[static_cast<std::size_t>(Wrap(index))].get();
    }
    ItemType* Get(int index) const { return Item(index); }

    // False when the item is not in this list; otherwise unlinks and frees it. A list of fewer
    // than two items is simply emptied.
    bool Remove(const ItemType* item) {
        const auto found = Find(item);
        if (found == _items.end()) {
            return false;
        }
        if (_items.size() < 2) {
            _items.clear();
            return true;
        }
        ItemType* prev = item->_prev;
        ItemType* next = item->_next;
        prev->_next = next;
        next->_prev = prev;
        _items.erase(found);
        return true;
    }

    // Puts the item last (index -1) / first (index 0), keeping every other item's order. False
    // when it is not in this list.
    bool MoveToEnd(const ItemType* item) {
        const auto found = Find(item);
        if (found == _items.end()) {
            return false;
        }
        std::rotate(found, found + 1, _items.end());
        Relink();
        return true;
    }
    bool MoveToFront(const ItemType* item) {
        const auto found = Find(item);
        if (found == _items.end()) {
            return false;
        }
        std::rotate(_items.begin(), found, found + 1);
        Relink();
        return true;
    }

    // The position of the item in the list, or -1.
    int IndexOf(const ItemType* item) const {
        const auto found = Find(item);
        return found == _items.end() ? -1 : static_cast<int>(found - _items.begin());
    }

    void Clear() { _items.clear(); }
    int Count() const { return static_cast<int>(_items.size()); }
    bool IsEmpty() const { return _items.empty(); }
    // The items in ring order, starting at index 0.
    const std::vector<std::unique_ptr<ItemType>>& List() const { return _items; }

    // `index` brought into 0..Count()-1; 0 for an empty list.
    int Wrap(int index) const {
        const int count = Count();
        if (count == 0) {
            return 0;
        }
        const int wrapped = index % count;
        return wrapped < 0 ? wrapped + count : wrapped;
    }

private:
    auto Find(const ItemType* item) {
        return std::find_if(_items.begin(), _items.end(),
                            [item](const std::unique_ptr<ItemType>& entry) { return entry.get() == item; });
    }
    auto Find(const ItemType* item) const {
        return std::find_if(_items.begin(), _items.end(),
                            [item](const std::unique_ptr<ItemType>& entry) { return entry.get() == item; });
    }

    void Relink() {
        const std::size_t count = _items.size();
        for (std::size_t i = 0; i < count; ++i) {
            _items[i]->_next = _items[(i + 1) % count].get();
            _items[i]->_prev = _items[(i + count - 1) % count].get();
        }
    }

    std::vector<std::unique_ptr<ItemType>> _items;
};

}  // namespace orvia
