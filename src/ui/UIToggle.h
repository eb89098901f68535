#pragma once

#include "engine/widgets/Button.h"
#include "engine/core/Event.h"
#include "engine/widgets/Image.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace orvia {

// The game's two-state control (sound, music, vibration switches): an engine button whose click
// flips IsOn and swaps the picture in the target image between the on and the off sprite. Every
// click also raises the StaticClick event all toggles share, for the click feedback
// (UIButtonClickHandler). Setting IsOn always shows the matching sprite, and raises Changed only
// when the state really changes, so a screen can refresh the picture without echoes. Starts off.
// Screens own their toggles through their nodes; main thread only.
class UIToggle : public Button {
public:
    UIToggle();

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool isOn);

    // The state changed, with the new state.
    Event<bool> Changed;
    // Some UIToggle was clicked, with its new state.
    static Event<bool>& StaticClick();

    void SetOnSprite(std::shared_ptr<const Sprite> sprite) { _onSprite = std::move(sprite); }
    void SetOffSprite(std::shared_ptr<const Sprite> sprite) { _offSprite = std::move(sprite); }
    void SetTargetImage(Image* image) { _targetImage = Handle<Image>(image); }
    Image* TargetImage() const { return _targetImage.Get(); }

private:
    void OnToggleClick();

    std::shared_ptr<const Sprite> _onSprite;
    std::shared_ptr<const Sprite> _offSprite;
    Handle<Image> _targetImage;
    bool _isOn = false;
};

}  // namespace orvia
