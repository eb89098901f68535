/*
 * Opens and closes the popup by animating its node through PopupFitter between 0 and 1. Each
 * direction first kills the tweens on the node.
 */
#include "mainscreen/LevelInfoPopupWideAnimation.h"

#include "ui/PopupFitter.h"

#include "engine/tween/Ease.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"

namespace orvia {

Task<> LevelInfoPopupWideAnimation::PlayOpen() {
    Node* node = GetNode();
    if (!node) {
        co_return;
    }
    Tweens::Kill(node);
    node->SetLocalScale(0.0f);
    if (auto* fitter = node->GetComponent<PopupFitter>()) {
        fitter->SetPresence(0.0f);
    }
    Tween grow = PopupFitter::Animate(node, 1.0f, Duration).SetEase(Ease::OutBack);
    co_await grow.AwaitCompletion();
}

Task<> LevelInfoPopupWideAnimation::PlayClose() {
    Node* node = GetNode();
    if (!node) {
        co_return;
    }
    // Unlike PlayOpen, this resets nothing first, so a close that interrupts the opening does not
    // snap the card to full size.
    Tweens::Kill(node);
    Tween shrink = PopupFitter::Animate(node, 0.0f, Duration).SetEase(Ease::InBack);
    co_await shrink.AwaitCompletion();
}

}  // namespace orvia
