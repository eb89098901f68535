/*
 * Holds an on/off state and shows it through a checkmark graphic. Every state change passes
 * through SetIsOn, which checks the group's rule, stores the state and has the group turn the
 * others off. ValueChanged comes last, so the others' events precede this toggle's own.
 */
#include "engine/widgets/Toggle.h"

#include "engine/render/Graphic.h"
#include "engine/input/PointerEventData.h"
#include "engine/widgets/ToggleGroup.h"

namespace orvia {

void Toggle::SetIsOn(bool isOn, ToggleNotification notification) {
    ToggleGroup* group = _group.Get();
    if (!isOn && _isOn && group && !group->AllowsSwitchOff() && !group->_forcingOff && !group->AnyOtherOn(this)) {
        // The group needs one toggle on and this is it.
        isOn = true;
    }
    if (isOn == _isOn) {
        ShowCheckmark();
        return;
    }
    // Stored before the group is told: the others' own SetIsOn(false) looks for another toggle
    // that is on, and could refuse if this one still read as off.
    _isOn = isOn;
    if (isOn && group) {
        group->NotifyToggleOn(this, notification);
    }
    ShowCheckmark();
    if (notification == ToggleNotification::Raise) {
        ValueChanged.Invoke(isOn);
    }
}

void Toggle::SetCheckmark(Graphic* graphic) {
    _checkmark = graphic;
    ShowCheckmark();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (_group == group) {
        return;
    }
    if (ToggleGroup* old = _group.Get()) {
        old->Unregister(this);
    }
    _group = group;
    if (group) {
        // Registering comes first: AnyOtherOn searches the group's list, and the others may only
        // go off if it finds this toggle there.
        group->Register(this);
        if (_isOn) {
            group->NotifyToggleOn(this, ToggleNotification::Raise);
        }
    }
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left || !IsInteractableInHierarchy()) {
        return;
    }
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowCheckmark();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = _group.Get()) {
        group->Unregister(this);
    }
    _group.Reset();
}

void Toggle::ShowCheckmark() {
    if (Graphic* checkmark = _checkmark.Get()) {
        checkmark->SetEnabled(_isOn);
    }
}

}  // namespace orvia
