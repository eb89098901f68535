#pragma once

#include "tasks/Task.h"
#include "ui/IView.h"

namespace orvia {

// A view whose opening and closing can be awaited, which is what callers of PopupManager::Open
// get back. Each wait covers the next opening (or closing) after the call, so ask for it right
// after opening the view. Implemented by the popups; main thread only.
class IViewFlow : public virtual IView {
public:
    // Completes at the first frame update after the view has next finished opening.
    virtual Task<> WaitForOpen() = 0;
    // Completes at the first frame update after the view has next finished closing.
    virtual Task<> WaitForClose() = 0;
};

}  // namespace orvia
