#include "level/HiddenListItem.h"

#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"

#include <utility>

namespace orvia {

void HiddenListItem::Build(Node& node) {
    node.SetSizeDelta(Vec2(IconSize));
    auto* size = node.AddComponent<LayoutElement>();
    size->SetMinWidth(IconSize);
    size->SetPreferredWidth(IconSize);
    size->SetMinHeight(IconSize);
    size->SetPreferredHeight(IconSize);
    auto* image = node.AddComponent<Image>();
    // Emoji strikes are not square: the icon keeps its proportions inside its square.
    image->SetPreserveAspect(true);
    // A raycast target, so a drag that starts on an icon still scrolls the strip.
    image->SetRaycastTarget(true);
    node.AddComponent<HiddenListItem>()->SetImage(image);
}

void HiddenListItem::SetData(std::shared_ptr<const Sprite> sprite) {
    if (Image* image = _image.Get()) {
        image->SetSprite(std::move(sprite));
        image->SetAlpha(1.0f);
    }
}

Task<bool> HiddenListItem::PlayAnimationFound(std::function<void()> onComplete) {
    _animation.Kill();
    Sequence sequence = Sequence::Create();
    sequence.Join(Tweens::Scale(GetNode(), 0.0f, FoundSeconds).SetEase(Ease::InBack));
    if (Image* image = _image.Get()) {
        sequence.Join(Tweens::Fade(image, 0.0f, FoundSeconds).SetEase(Ease::InOutCubic));
    }
    if (onComplete) {
        sequence.OnComplete(std::move(onComplete));
    }
    _animation = sequence;

    // The icon may be released or destroyed while the animation runs.
    const Handle<HiddenListItem> self(this);
    // A named awaiter: GCC 12 destroys the temporaries of a co_await expression twice.
    TweenAwaiter finished = sequence.AwaitCompletion();
    const bool completed = co_await finished;
    if (HiddenListItem* item = self.Get(); item && item->_animation == sequence) {
        item->_animation = Sequence();
    }
    co_return completed;
}

void HiddenListItem::OnRelease() {
    _animation.Kill();
    _animation = Sequence();
}

}  // namespace orvia
