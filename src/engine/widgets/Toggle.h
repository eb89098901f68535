#pragma once

#include "engine/core/Event.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/core/Object.h"
#include "engine/widgets/Selectable.h"

namespace orvia {

class Graphic;
class ToggleGroup;

// Whether changing a toggle raises its ValueChanged.
enum class ToggleNotification {
    Raise,
    Suppress,
};

// A selectable with an on/off state that a tap flips. The checkmark graphic is enabled while on
// and disabled while off. In a ToggleGroup, turning one toggle on turns the others off, and a
// group that does not allow switching off keeps its last toggle on (a tap on it does nothing).
// ValueChanged is raised with the new state whenever it really changes, unless the change asks
// for silence. Main thread only.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool isOn, ToggleNotification notification = ToggleNotification::Raise);
    Event<bool> ValueChanged;

    Graphic* Checkmark() const { return _checkmark.Get(); }
    void SetCheckmark(Graphic* graphic);

    ToggleGroup* Group() const { return _group.Get(); }
    // Joins the group (nullptr leaves it). A toggle that is on turns the group's others off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ShowCheckmark();

    bool _isOn = false;
    Handle<Graphic> _checkmark;
    Handle<ToggleGroup> _group;
};

}  // namespace orvia
