#pragma once

#include "engine/widgets/Button.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/widgets/Image.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "ui/IViewBlocker.h"

namespace orvia {

// The dimmed backdrop behind the popups: a full-screen button with a dark image that the popup
// manager fades in to 0.4 alpha when the first popup opens and out when the last one closes; a
// tap on it raises Click (the manager then closes the top popup). While faded out its image is
// disabled, so taps reach the scene again. The button and image on its own node are used unless
// others are set; only the image's alpha is changed (its colour comes from Theme). A child of the
// PopupManager's node, built by Theme::BuildPopupManager; main thread only.
class PopupBlocker final : public Component, public IViewBlocker {
public:
    static constexpr float VisibleAlpha = 0.4f;
    static constexpr float FadeDuration = 0.5f;

    Event<>& Click() override { return _click; }
    // From the current alpha to 0.4 over 0.5 s, stopping a fade that is still running.
    void FadeIn() override;
    // To 0 over 0.5 s; the image is disabled when the fade has completed.
    void FadeOut() override;
    void Cover(Node& top) override;
    void SetActive(bool isActive);

    Image* GetImage() const { return _image.Get(); }
    void SetImage(Image* image);
    void SetButton(Button* button);

    void Awake() override;

private:
    void Bind();

    Handle<Button> _button;
    Handle<Image> _image;
    Tween _tweener;
    Event<> _click;
    SubscriptionId _buttonClick = 0;
    Handle<Button> _subscribedButton;
};

}  // namespace orvia
