/*
 * Fills a pooled node with an image and dresses it anew for each mask: SetData overwrites sprite,
 * size, rotation and position, while OnRelease resets the scale, which SetData leaves alone.
 */
#include "level/MaskLevelItem.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"

namespace orvia {

void MaskLevelItem::Build(Node& node) {
    node.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    node.SetPivot({0.5f, 0.5f});
    node.AddComponent<Image>()->SetRaycastTarget(false);
    node.AddComponent<MaskLevelItem>();
}

void MaskLevelItem::Awake() {
    _rect = GetNode();
    _icon = GetNode()->GetComponent<Image>();
}

void MaskLevelItem::SetData(const MaskItem& maskItem) {
    // SetData can run before Awake has filled the handles, so it fills them itself.
    if (!_rect) {
        Awake();
    }
    if (Image* icon = _icon.Get()) {
        icon->SetSprite(maskItem.Sprite());
        icon->SetNativeSize();
    }
    Node* node = GetNode();
    node->SetRotation(0.0f);
    node->SetLocalPosition(maskItem.Position());
}

void MaskLevelItem::OnRelease() {
    if (Image* icon = _icon.Get()) {
        icon->SetSprite(nullptr);
    }
    if (Node* node = GetNode()) {
        node->SetLocalScale(1.0f);
    }
}

}  // namespace orvia
