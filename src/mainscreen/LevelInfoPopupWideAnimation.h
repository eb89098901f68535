#pragma once

#include "tasks/Task.h"
#include "ui/PopupAnimation.h"

namespace orvia {

// The level information popup's look on a wide screen: the card pops up from nothing with a
// slight overshoot and shrinks away with a slight pull-back. It scales the popup's own node, so
// it needs no parts. A component on the popup's node (the template adds it); main thread only.
class LevelInfoPopupWideAnimation final : public PopupAnimation {
public:
    static constexpr float Duration = 0.3f;

    // Completes when the card has its full size (or is gone).
    Task<> PlayOpen() override;
    Task<> PlayClose() override;
};

}  // namespace orvia
