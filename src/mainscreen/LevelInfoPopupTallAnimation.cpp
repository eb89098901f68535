/*
 * Slides the container node between a hidden and a shown anchored position. Opening first resets
 * the popup's own rectangle and puts the container at the hidden position; both directions then go
 * through one coroutine, which ends with its tween.
 */
#include "mainscreen/LevelInfoPopupTallAnimation.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"

namespace orvia {

void LevelInfoPopupTallAnimation::Awake() { _rect = GetNode(); }

Task<> LevelInfoPopupTallAnimation::PlayOpen() {
    Node* rect = _rect ? _rect.Get() : GetNode();
    if (rect) {
        rect->SetOffsets({0.0f, 0.0f}, {0.0f, 0.0f});
    }
    if (Node* container = _container.Get()) {
        container->SetAnchoredPosition(HiddenPosition);
    }
    return Move(ShownPosition);
}

Task<> LevelInfoPopupTallAnimation::PlayClose() { return Move(HiddenPosition); }

Task<> LevelInfoPopupTallAnimation::Move(Vec2 position) {
    Node* container = _container.Get();
    if (!container) {
        // Without a container there is nothing to wait for, so the task completes at once.
        co_return;
    }
    // A move still running (the other way) would fight this one for the sheet.
    Tweens::Kill(container);
    Tween move = Tweens::AnchoredPosition(container, position, Duration);
    co_await move.AwaitCompletion();
}

}  // namespace orvia
