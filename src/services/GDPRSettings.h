#pragma once

#include "engine/core/Object.h"
#include "services/GDPRStateView.h"
#include "ui/UIButton.h"

namespace orvia {

// A summary page of the consent popup that leads to the advertising options; no page of the
// current flow opens it. Also where the player's consent choice is kept: TrackingEnabled, true
// at every start, in memory only (the ad network is told on the personalisation page's Accept).
// Main thread only.
class GDPRSettings final : public GDPRStateView {
public:
    static bool TrackingEnabled() { return _trackingEnabled; }
    static void SetTrackingEnabled(bool enabled) { _trackingEnabled = enabled; }

    UIButton* ButtonAccept() const { return _buttonAccept.Get(); }
    // Sets and connects Accept, which switches to the advertising options.
    void SetButtonAccept(UIButton* accept);

private:
    static inline bool _trackingEnabled = true;
    Handle<UIButton> _buttonAccept;
};

}  // namespace orvia
