/*
 * Pins one vertical anchor of a background piece to the reference rect's edge, leaving the
 * opposite anchor alone.
 */
#include "ui/BackgroundSafeArea.h"

#include "engine/core/Node.h"

namespace orvia {

void BackgroundSafeArea::OnEnable() { _rectTransform = Handle<Node>(GetNode()); }

void BackgroundSafeArea::OnRefresh(const Node& rect, float offset) {
    Node* own = _rectTransform.Get();
    if (!own) {
        own = GetNode();
    }
    if (!own) {
        return;
    }
    switch (_bGType) {
        case BGType::Top:
            own->SetAnchorMin({own->AnchorMin().x, rect.AnchorMax().y});
            break;
        case BGType::Bottom:
            own->SetAnchorMax({own->AnchorMax().x, rect.AnchorMin().y});
            // Size delta adds to the anchored span: a height delta of 10 with offset 34 becomes
            // 44.
            own->SetSizeDelta(own->SizeDelta() + Vec2(0.0f, offset));
            break;
    }
}

}  // namespace orvia
