#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/widgets/Toggle.h"

#include <vector>

namespace orvia {

// Makes its toggles mutually exclusive: at most one of them is on. When switching off is not
// allowed, one is always on once the group has started (the first registered, if none was).
// Toggles join with Toggle::SetGroup; the group only keeps handles to them. Main thread only.
class ToggleGroup final : public Component {
public:
    bool AllowsSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow);

    bool AnyTogglesOn() const;
    // The first toggle of the group that is on, or nullptr.
    Toggle* FirstActiveToggle() const;
    void ActiveToggles(std::vector<Toggle*>& out) const;
    const std::vector<Handle<Toggle>>& Toggles() const { return _toggles; }

    // Turns every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff(ToggleNotification notification = ToggleNotification::Raise);
    // Turns the first toggle on when none is and switching off is not allowed.
    void EnsureValidState();

    void Start() override;

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    // `toggle` was turned on: every other one goes off.
    void NotifyToggleOn(Toggle* toggle, ToggleNotification notification);
    bool AnyOtherOn(const Toggle* toggle) const;

    bool _allowSwitchOff = false;
    bool _forcingOff = false;
    std::vector<Handle<Toggle>> _toggles;
};

}  // namespace orvia
