#pragma once

#include "ui/Popup.h"
#include "ui/ViewWithData.h"

namespace orvia {

// A popup opened with a data item (the level of the level popups): a Popup whose Data is set by
// the manager before it starts opening and keeps the last item between uses. The generic form
// of Popup (C++ can't give a class and a template the same name). Main thread only.
template <typename TData>
class PopupWithData : public ViewWithData<TData, Popup> {};

}  // namespace orvia
