#pragma once

#include "engine/core/Event.h"

namespace orvia {

class Node;

// The dimmed backdrop behind a manager's views: it fades in when the first view opens, out when
// the last one closes, lies right below the top view (so a view stacked on another dims that one
// too), and reports taps on itself (the manager closes its top view then).
// Implemented by PopupBlocker; main thread only.
class IViewBlocker {
public:
    virtual ~IViewBlocker() = default;

    virtual Event<>& Click() = 0;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;
    // Moves the backdrop right below `top` among its siblings, over every view under it.
    virtual void Cover(Node& top) = 0;
};

}  // namespace orvia
