#pragma once

#include "engine/core/Component.h"
#include "tasks/Task.h"

namespace orvia {

// A presentation that a popup carries in place of the standard grow and shrink (a panel that
// slides up on tall screens, for instance): Popup's default OnPlayOpenAnimation and
// OnPlayCloseAnimation run the one on the popup's own node instead. Each play completes when
// its animation has. A component on the popup's node; main thread only.
class PopupAnimation : public Component {
public:
    virtual Task<> PlayOpen() = 0;
    virtual Task<> PlayClose() = 0;
};

}  // namespace orvia
