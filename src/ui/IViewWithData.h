#pragma once

#include "ui/IView.h"

namespace orvia {

// A view that is opened with a data item (the level of a level popup): the manager hands it the
// item with SetData before the view starts opening. The generic form of IView (C++ can't give a
// class and a template the same name). Main thread only.
template <typename TIn>
class IViewWithData : public virtual IView {
public:
    virtual void SetData(TIn data) = 0;
};

}  // namespace orvia
