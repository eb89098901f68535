#pragma once

#include "ui/Element.h"

#include <utility>

namespace orvia {

// A pooled element that shows one data item of a list (a level button, a category tab): the list
// hands it its item with SetData, which stores it and lets the element show it in OnSetData.
// Owned by its node; main thread only.
template <typename TData>
class ListElement : public Element {
public:
    const TData& Data() const { return _data; }

    void SetData(TData data) {
        _data = std::move(data);
        OnSetData(_data);
    }

protected:
    virtual void OnSetData(const TData& data) {}

private:
    TData _data{};
};

}  // namespace orvia
