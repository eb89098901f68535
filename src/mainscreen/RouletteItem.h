#pragma once

#include <utility>

namespace orvia {

template <typename T>
class RouletteList;

// One link of a RouletteList's ring: the value it carries and its neighbours. The list owns its
// items and keeps the links right; everyone else reads them (a carousel walks Next and Prev to
// find the banners beside the one in the middle). An item stays the same object while it is
// moved round the ring, so a pointer to it holds until it is removed or the list is cleared.
// Main thread only, like the lists that hold them.
template <typename T>
class RouletteItem {
public:
    explicit RouletteItem(T item) : Item(std::move(item)) {}
    RouletteItem(const RouletteItem&) = delete;
    RouletteItem& operator=(const RouletteItem&) = delete;

    T Item;

    RouletteItem* Next() const { return _next; }
    RouletteItem* Prev() const { return _prev; }

private:
    friend class RouletteList<T>;

    RouletteItem* _next = this;
    RouletteItem* _prev = this;
};

}  // namespace orvia
