#pragma once

#include "ui/IViewWithData.h"
#include "ui/View.h"

#include <type_traits>
#include <utility>

namespace orvia {

// A view opened with a data item: the manager calls SetData before the view starts opening, and
// Data keeps the last item until the next opening. The generic form of View (C++ can't give a
// class and a template the same name). TBase is View for plain views and Popup for popups
// (PopupWithData), so a popup with data is a Popup as well. Main thread only.
template <typename TIn, typename TBase = View>
class ViewWithData : public TBase, public virtual IViewWithData<TIn> {
    static_assert(std::is_base_of_v<View, TBase>, "a view with data is a View");

public:
    const TIn& Data() const { return _data; }
    void SetData(TIn data) override { _data = std::move(data); }

private:
    TIn _data{};
};

}  // namespace orvia
