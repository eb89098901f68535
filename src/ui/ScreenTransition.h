#pragma once

#include "tasks/Task.h"
#include "ui/ICustomLoadProcess.h"

#include "engine/core/Object.h"

namespace orvia {

class LoadingBlocker;

// What the game's scene switches have in common: the full-screen loading indicator, taken from
// the element pool under the popup manager at the start of a switch (beneath every popup and the
// backdrop, so that an error popup can open above it), faded in before the old scene goes and
// faded out and handed back once the new scene is ready. The subclasses decide what loads while
// the scene does and how the new scene is prepared. Main thread only.
class ScreenTransition : public ICustomLoadProcess {
public:
    static constexpr const char* LogTag = "[Transition]";

    LoadingBlocker* Blocker() const { return _blocker.Get(); }

protected:
    // Takes an indicator and awaits its fade-in; without one (no pool entry) the switch simply
    // runs uncovered, with the pool's error in the log.
    Task<> ShowBlocker(bool showProgress);
    // Awaits the fade-out and returns the indicator to the pool; nothing when there is none.
    Task<> HideBlocker();
    void SetProgress(float progress);

private:
    Handle<LoadingBlocker> _blocker;
};

}  // namespace orvia
