#pragma once

#include "engine/widgets/Button.h"
#include "engine/core/Event.h"

namespace orvia {

// The game's button: the engine button's click becomes the plain Click event of this button and
// then the StaticClick event that every UIButton shares, which gives all buttons their click
// sound and haptic pulse from one place (UIButtonClickHandler). Subclasses that react to their
// own click override OnClick and call the base to keep both events. Screens own their buttons
// through their nodes; main thread only.
//
// Note that OnClick here is the method; the engine button's event of that name stays reachable
// as Button::OnClick, but game code subscribes to Click.
class UIButton : public Button {
public:
    UIButton();

    // This button was clicked.
    Event<> Click;
    // Some UIButton was clicked (after its own Click).
    static Event<>& StaticClick();

    // Shows or hides the button; one frame later the layout of its parent is rebuilt, so that a
    // row of buttons closes or opens the gap.
    void SetActive(bool isActive);

    // What a click does: raises Click, then StaticClick. Public so that code standing in for the
    // finger (the back key on a popup's close button) clicks exactly as a tap does.
    virtual void OnClick();
};

}  // namespace orvia
