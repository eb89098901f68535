#pragma once

namespace orvia {

// A cell of a recycling grid: a pooled element that shows one item of the grid's data and can be
// rebound to another. The grid calls Reset before it gives a cell another item (and the cell
// must then drop everything it still does for the old one), and SetData with the new item.
// Main thread only.
template <typename TData>
class IRecyclingSystemElement {
public:
    virtual ~IRecyclingSystemElement() = default;

    virtual void SetData(TData data) = 0;
    virtual void Reset() = 0;
};

}  // namespace orvia
