#include "level/HiddenLevelItem.h"

#include "engine/tween/Ease.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"
#include "ui/Theme.h"

#include <algorithm>

namespace orvia {

namespace {

constexpr int MarkRadius = 24;
constexpr int MarkThickness = 6;
constexpr int BurstRadius = 64;
constexpr int BurstThickness = 8;

// The parts every item object template shares: the tappable image on the root (placed by its
// centre at a point of the item container, whose origin is the picture's top-left corner), the
// hidden debug mark and the claim burst over it.
void BuildItem(Node& node) {
    node.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    node.SetPivot({0.5f, 0.5f});
    auto* image = node.AddComponent<Image>();
    image->SetAlpha(0.0f);
    // A finger finds even a small item: the tap area is at least finger-sized, centred on it.
    image->SetMinTouchSize(Theme::FingerSize);

    Node* mark = node.CreateChild("Mark");
    mark->StretchToParent();
    auto* markImage = mark->AddComponent<Image>(ShapeTextures::RoundedOutline(MarkRadius, MarkThickness));
    markImage->SetType(Image::Type::Sliced);
    markImage->SetColor(Theme::Accent);
    markImage->SetRaycastTarget(false);
    mark->SetActive(false);

    Node* effect = node.CreateChild("Effect");
    auto* ring = effect->AddComponent<Image>(ShapeTextures::RoundedOutline(BurstRadius, BurstThickness));
    ring->SetType(Image::Type::Sliced);
    ring->SetColor(Theme::Surface);
    ring->SetRaycastTarget(false);
    effect->SetActive(false);
}

}  // namespace

void HiddenLevelItem::BuildParts(Node& node) { BuildItem(node); }

void HiddenLevelItem::Build(Node& node) {
    BuildItem(node);
    node.AddComponent<HiddenLevelItem>();
}

void HiddenLevelItem::Awake() {
    BaseLevelItem::Awake();
    _mark = GetNode()->Find("Mark");
}

void HiddenLevelItem::ShowSprite() {
    if (!_mark) {
        _mark = GetNode()->Find("Mark");
    }
    Image* icon = Icon();
    if (!icon) {
        return;
    }
    icon->SetSprite(Resources().LevelSprite());
    icon->SetNativeSize();
    // Read after SetNativeSize, which fits the node to the sprite: a 120 by 80 sprite gives a 120
    // by 80 mark and a 120 by 120 burst.
    const Vec2 size = GetNode()->Size();
    if (Node* mark = _mark.Get()) {
        mark->SetSize(size);
    }
    if (Node* effect = Effect()) {
        const float side = std::max(size.x, size.y);
        effect->SetSize({side, side});
    }
}

void HiddenLevelItem::OnDataSetted(bool isFounded, Vec2 shift) {
    ShowSprite();
    const Vec2 position = Resources().Position();
    Node* node = GetNode();
    node->SetRotation(0.0f);
    // The shift moves the item right and down, y being up: (1000, -300) with a shift of (563, 640)
    // lands at (1563, -940).
    node->SetLocalPosition({position.x + shift.x, position.y - shift.y});
    SetFounded(isFounded);
}

void HiddenLevelItem::SetFounded(bool isFounded) {
    // A claim animation still running would go on changing the scale and alpha set below.
    KillAnimations();
    _isFounded = isFounded;
    Node* node = GetNode();
    node->SetLocalScale(1.0f);
    if (Image* icon = Icon()) {
        // Unfound, the item is an invisible rectangle over the picture that still takes taps.
        icon->SetAlpha(isFounded ? 1.0f : 0.0f);
    }
    SetClickable(!isFounded);
    RefreshMark();
    if (!isFounded) {
        return;
    }
    PlayEffect();
    // The steps run one after another: fade, grow, shrink back to 1. The link ends the sequence
    // with the node.
    Sequence sequence = Sequence::Create();
    if (Image* icon = Icon()) {
        sequence.Append(Tweens::Fade(icon, 1.0f, ClaimFadeDuration));
    }
    sequence.Append(Tweens::Scale(node, ClaimPopScale, ClaimPopDuration).SetEase(Ease::OutSine))
        .Append(Tweens::Scale(node, 1.0f, ClaimPopDuration).SetEase(Ease::InSine))
        .SetLink(node);
}

void HiddenLevelItem::SetMarked(bool isMarked) {
    _isMarked = isMarked;
    RefreshMark();
}

void HiddenLevelItem::RefreshMark() {
    if (Node* mark = _mark.Get()) {
        // A marked item loses its mark when found and gets it back when a restart makes it
        // unfound, as _isMarked is kept.
        mark->SetActive(_isMarked && !_isFounded);
    }
}

bool HiddenLevelItem::IsMarked() const {
    const Node* mark = _mark.Get();
    return mark && mark->ActiveSelf();
}

void HiddenLevelItem::OnRelease() {
    BaseLevelItem::OnRelease();
    _isMarked = false;
    _isFounded = false;
    if (Node* mark = _mark.Get()) {
        mark->SetActive(false);
    }
    if (Node* node = GetNode()) {
        node->SetLocalScale(1.0f);
    }
    if (Image* icon = Icon()) {
        icon->SetAlpha(0.0f);
    }
}

}  // namespace orvia
