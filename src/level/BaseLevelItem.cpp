/*
 * Carries a pooled item from setup to reuse: SetData stores the item and hands over to the
 * OnDataSetted hook, a tap raises Click with the stored id, and OnRelease drops subscribers,
 * animations and data. Whether the item is clickable is kept solely in the icon's raycast flag.
 */
#include "level/BaseLevelItem.h"

#include "engine/tween/Ease.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"

namespace orvia {

namespace {

// The claim burst: a ring that grows out of the item and fades.
constexpr float BurstSeconds = 0.45f;
constexpr float BurstStartScale = 0.6f;
constexpr float BurstEndScale = 1.6f;

}  // namespace

void BaseLevelItem::Awake() { FindParts(); }

void BaseLevelItem::FindParts() {
    Node* node = GetNode();
    _rect = node;
    _icon = node->GetComponent<Image>();
    _effect = node->Find("Effect");
}

void BaseLevelItem::OnDataSetted(bool isFounded, Vec2 shift) {}

void BaseLevelItem::OnRelease() {
    Click.Clear();
    KillAnimations();
    _resources = HiddenItem{};
    if (Image* icon = _icon.Get()) {
        icon->SetSprite(nullptr);
    }
    if (Node* effect = _effect.Get()) {
        // KillAnimations has just stopped the fade whose completion would have hidden the burst,
        // so it is hidden here.
        effect->SetActive(false);
    }
}

void BaseLevelItem::SetData(const HiddenItem& resources, bool isFounded, Vec2 shift) {
    if (!_rect) {
        FindParts();
    }
    // Stored before the hook runs, so an override of OnDataSetted can already read Resources and
    // Index.
    _resources = resources;
    OnDataSetted(isFounded, shift);
}

void BaseLevelItem::SetClickable(bool isClickable) {
    if (Image* icon = _icon.Get()) {
        icon->SetRaycastTarget(isClickable);
    }
}

bool BaseLevelItem::IsClickable() const {
    const Image* icon = _icon.Get();
    return icon && icon->IsRaycastTarget();
}

void BaseLevelItem::OnPointerClick(PointerEventData& eventData) {
    if (!IsClickable()) {
        return;
    }
    Click.Invoke(_resources.Id());
}

void BaseLevelItem::PlayEffect() {
    Node* effect = _effect.Get();
    if (!effect) {
        return;
    }
    Tweens::Kill(effect);
    auto* ring = effect->GetComponent<Image>();
    effect->SetActive(true);
    effect->SetLocalScale(BurstStartScale);
    Tweens::Scale(effect, BurstEndScale, BurstSeconds).SetEase(Ease::OutQuad);
    if (ring) {
        // A fade left from an earlier burst would finish first, and its callback would hide the
        // node in the middle of this one.
        Tweens::Kill(ring);
        ring->SetAlpha(1.0f);
        // The callback runs 0.45 s later, when the node may be gone, so it holds a Handle instead
        // of a raw pointer.
        Tweens::Fade(ring, 0.0f, BurstSeconds).SetEase(Ease::InQuad).OnComplete([handle = Handle<Node>(effect)] {
            if (Node* node = handle.Get()) {
                node->SetActive(false);
            }
        });
    }
}

void BaseLevelItem::KillAnimations() {
    if (Node* node = GetNode()) {
        Tweens::Kill(node);
    }
    if (Image* icon = _icon.Get()) {
        Tweens::Kill(icon);
    }
    if (Node* effect = _effect.Get()) {
        Tweens::Kill(effect);
        // The scale tween targets the node and the fade targets its Image, so each needs its own
        // Kill.
        if (auto* ring = effect->GetComponent<Image>()) {
            Tweens::Kill(ring);
        }
    }
}

}  // namespace orvia
