/*
 * Keeps a list of handles to toggles and enforces the on/off rule by calling back into their
 * SetIsOn. A toggle that turns on calls NotifyToggleOn, which turns the others off; a toggle asked
 * to go off may consult AnyOtherOn first. List order is joining order, and it decides which toggle
 * counts as first.
 */
#include "engine/widgets/ToggleGroup.h"

#include <algorithm>

namespace orvia {

void ToggleGroup::SetAllowSwitchOff(bool allow) {
    _allowSwitchOff = allow;
    if (!allow) {
        EnsureValidState();
    }
}

bool ToggleGroup::AnyTogglesOn() const { return FirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::FirstActiveToggle() const {
    for (const auto& handle : _toggles) {
        if (Toggle* toggle = handle.Get(); toggle && toggle->IsOn()) {
            return toggle;
        }
    }
    return nullptr;
}

void ToggleGroup::ActiveToggles(std::vector<Toggle*>& out) const {
    out.clear();
    for (const auto& handle : _toggles) {
        if (Toggle* toggle = handle.Get(); toggle && toggle->IsOn()) {
            out.push_back(toggle);
        }
    }
}

void ToggleGroup::SetAllTogglesOff(ToggleNotification notification) {
    // Lifts the check in Toggle::SetIsOn that would otherwise keep the last toggle on.
    _forcingOff = true;
    // A copy: handlers of ValueChanged may join or leave the group.
    const std::vector<Handle<Toggle>> toggles = _toggles;
    for (const auto& handle : toggles) {
        if (Toggle* toggle = handle.Get()) {
            toggle->SetIsOn(false, notification);
        }
    }
    _forcingOff = false;
}

void ToggleGroup::EnsureValidState() {
    if (_allowSwitchOff || AnyTogglesOn()) {
        return;
    }
    for (const auto& handle : _toggles) {
        if (Toggle* toggle = handle.Get()) {
            toggle->SetIsOn(true);
            // One toggle is enough, and leaving at once keeps the loop off a list that a
            // ValueChanged handler may have changed.
            return;
        }
    }
}

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::Register(Toggle* toggle) {
    // Handles whose toggle is gone are dropped here, and a toggle already listed is not added
    // twice.
    std::erase_if(_toggles, [](const Handle<Toggle>& h) { return !h; });
    if (std::find(_toggles.begin(), _toggles.end(), Handle<Toggle>(toggle)) == _toggles.end()) {
        _toggles.emplace_back(toggle);
    }
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(_toggles, [toggle](const Handle<Toggle>& h) { return !h || h.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, ToggleNotification notification) {
    // Walks a copy because SetIsOn may raise ValueChanged, whose handlers can change the list;
    // each toggle's state is read at its turn.
    const std::vector<Handle<Toggle>> toggles = _toggles;
    for (const auto& handle : toggles) {
        Toggle* other = handle.Get();
        if (other && other != toggle && other->IsOn()) {
            other->SetIsOn(false, notification);
        }
    }
}

bool ToggleGroup::AnyOtherOn(const Toggle* toggle) const {
    return std::any_of(_toggles.begin(), _toggles.end(), [toggle](const Handle<Toggle>& h) {
        return h && h.Get() != toggle && h->IsOn();
    });
}

}  // namespace orvia
