/*
 * Resets its node's whole layout on each receive, so nothing set under an earlier parent survives.
 */
#include "ui/Blocker.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"

namespace orvia {

void Blocker::Awake() { _rect = GetNode(); }

Node* Blocker::Transform() {
    if (!_rect) {
        _rect = GetNode();
    }
    return _rect.Get();
}

void Blocker::OnReceive() {
    Node* rect = Transform();
    if (!rect) {
        return;
    }
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->SetPivot({0.5f, 0.5f});
    // With anchors at 0..1 the size delta is relative to the parent, so zero matches its size.
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    rect->SetLocalScale(1.0f);
    LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

}  // namespace orvia
