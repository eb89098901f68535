#pragma once

#include "engine/core/Event.h"

namespace orvia {

// The dimmed backdrop behind a manager's views: it fades in when the first view opens, out when
// the last one closes, and reports taps on itself (the manager closes its top view then).
// Implemented by PopupBlocker; main thread only.
class IViewBlocker {
public:
    virtual ~IViewBlocker() = default;

    virtual Event<>& Click() = 0;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;
};

}  // namespace orvia
