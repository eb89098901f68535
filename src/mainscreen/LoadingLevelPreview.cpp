/*
 * Shows a turning arc over a background while something loads. One endless tween is made as soon
 * as there is an arc and is then played or rewound, while a flag remembers whether the spinner is
 * wanted. That flag lets SetEnabled, SetImages and Awake come in different orders and still end in
 * the same state.
 */
#include "mainscreen/LoadingLevelPreview.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace orvia {

LoadingLevelPreview* LoadingLevelPreview::Build(Node& node, float spinnerSize) {
    auto* background = node.AddComponent<Image>();
    background->SetColor(Theme::Track);
    background->SetRaycastTarget(false);

    Node* arc = node.CreateChild("Spinner");
    arc->SetSizeDelta(Vec2(spinnerSize));
    // Half the size, rounded, and at least 2; the outline then gets a fifth of it, also at least
    // 2. A size of 100 gives 50 and 10, a size of 12 gives 6 and 2.
    const int radius = std::max(2, static_cast<int>(std::lround(spinnerSize * 0.5f)));
    auto* image = arc->AddComponent<Image>(ShapeTextures::RoundedOutline(radius, std::max(2, radius / 5)));
    // Three quarters of a ring: the gap is what shows the turn.
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(Image::FillOrigin::Top);
    image->SetFillAmount(0.75f);
    image->SetColor(Theme::Accent);
    image->SetRaycastTarget(false);

    auto* spinner = node.AddComponent<LoadingLevelPreview>();
    spinner->SetImages(image, background);
    return spinner;
}

Image* LoadingLevelPreview::Background() const {
    if (Image* image = _background.Get()) {
        return image;
    }
    Node* node = GetNode();
    return node ? node->GetComponent<Image>() : nullptr;
}

void LoadingLevelPreview::SetImages(Image* imageLoading, Image* background) {
    // The running tween is bound to the old arc's node. Left active, it would make EnsureAnimation
    // return early and the new arc would never turn.
    if (_sequence.IsActive() && imageLoading != _imageLoading.Get()) {
        _sequence.Kill();
    }
    _imageLoading = imageLoading;
    _background = background;
    EnsureAnimation();
    ShowImages(_isSpinning);
}

void LoadingLevelPreview::Awake() {
    EnsureAnimation();
    ShowImages(_isSpinning);
}

void LoadingLevelPreview::EnsureAnimation() {
    Image* image = _imageLoading.Get();
    // An active tween, even a paused one, is kept, so repeated calls do not stack turns on the
    // same arc.
    if (!image || _sequence.IsActive()) {
        return;
    }
    // A turn about the axis into the screen from wherever the arc stands, again and again; made
    // paused, so a spinner nobody asked for stays hidden and still.
    _sequence = Tweens::Rotation(image->GetNode(), -360.0f, SpinDuration)
                    .SetRelative()
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Restart);
    _sequence.Pause();
    // Picks up a request made before there was an arc, or a turn cut short when the arc was
    // replaced.
    if (_isSpinning) {
        _sequence.Play();
    }
}

void LoadingLevelPreview::SetEnabled(bool isEnabled) {
    // Stored before the rest, so that a call without an arc still takes effect once SetImages
    // supplies one.
    _isSpinning = isEnabled;
    EnsureAnimation();
    if (isEnabled) {
        _sequence.Play();
    } else {
        _sequence.Rewind();
    }
    ShowImages(isEnabled);
}

void LoadingLevelPreview::ShowImages(bool isVisible) {
    if (Image* image = _imageLoading.Get()) {
        image->SetEnabled(isVisible);
    }
    if (Image* background = Background()) {
        background->SetEnabled(isVisible);
    }
}

void LoadingLevelPreview::OnDestroy() {
    _sequence.Kill();
    _sequence = Tween();
}

}  // namespace orvia
