/*
 * Turns the engine button's click into a flip of the state, raising Changed and then the
 * StaticClick shared by all toggles.
 */
#include "ui/UIToggle.h"

namespace orvia {

UIToggle::UIToggle() {
    Button::OnClick.Subscribe([this] { OnToggleClick(); });
}

Event<bool>& UIToggle::StaticClick() {
    static Event<bool> event;
    return event;
}

void UIToggle::SetIsOn(bool isOn) {
    if (Image* image = _targetImage.Get()) {
        image->SetSprite(isOn ? _onSprite : _offSprite);
    }
    if (isOn == _isOn) {
        return;
    }
    // Stored before Changed is raised, so handlers read the new state.
    _isOn = isOn;
    Changed.Invoke(isOn);
}

void UIToggle::OnToggleClick() {
    SetIsOn(!_isOn);
    StaticClick().Invoke(_isOn);
}

}  // namespace orvia
