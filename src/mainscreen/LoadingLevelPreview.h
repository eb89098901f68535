#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace orvia {

class Image;
class Node;

// The spinner over a picture that is still on its way (a level button's preview, a banner of the
// carousel): a background that covers the empty picture and an arc that turns in front of it.
// Hidden until SetEnabled(true); hiding it again stops the turn and puts the arc back where it
// started, so the next showing begins the same way. The component itself stays enabled either
// way: SetEnabled here is about the spinner, not about the component. Owned by its node (part of
// the element that shows the picture); main thread only.
class LoadingLevelPreview final : public Component {
public:
    // One turn, in seconds, at constant speed.
    static constexpr float SpinDuration = 5.0f;

    // The look: a soft background over the whole node and a turning arc in the middle.
    static LoadingLevelPreview* Build(Node& node, float spinnerSize);

    Image* ImageLoading() const { return _imageLoading.Get(); }
    // The image behind the arc; the image of the spinner's own node unless another was set.
    Image* Background() const;
    void SetImages(Image* imageLoading, Image* background = nullptr);

    // Shows and turns the spinner (true), or hides it and rewinds the turn (false).
    void SetEnabled(bool isEnabled);
    bool IsSpinning() const { return _isSpinning; }
    // The endless turn (inactive before the spinner has its arc).
    const Tween& Animation() const { return _sequence; }

    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureAnimation();
    void ShowImages(bool isVisible);

    Handle<Image> _imageLoading;
    Handle<Image> _background;
    Tween _sequence;
    bool _isSpinning = false;
};

}  // namespace orvia
