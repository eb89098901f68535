#include "mainscreen/LevelInfoPopupWideAnimation.h"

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
    Tween grow = Tweens::Scale(node, 1.0f, Duration).SetEase(Ease::OutBack);
    co_await grow.AwaitCompletion();
}

Task<> LevelInfoPopupWideAnimation::PlayClose() {
    Node* node = GetNode();
    if (!node) {
        co_return;
    }
    Tweens::Kill(node);
    Tween shrink = Tweens::Scale(node, 0.0f, Duration).SetEase(Ease::InBack);
    co_await shrink.AwaitCompletion();
}

}  // namespace orvia
