#include "ui/Popup.h"

#include "engine/tween/Ease.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "tasks/Awaitables.h"
#include "ui/PopupAnimation.h"
#include "ui/PopupFitter.h"
#include "ui/PopupManager.h"
#include "ui/UIButton.h"

namespace orvia {

void Popup::Create() {
    if (UIButton* button = _buttonClose.Get(); button && _closeSubscription == 0) {
        _closeSubscription = button->Click.Subscribe(WhileAlive(this, &Popup::Close));
    }
    View::Create();
}

void Popup::Close() { PopupManager::Close(this); }

Task<> Popup::WaitForOpen() { return WaitForCancellation(OpenCompleteToken()); }

Task<> Popup::WaitForClose() { return WaitForCancellation(CloseCompleteToken()); }

Task<> Popup::WaitForCancellation(std::stop_token token) {
    // Looked at once per frame update, so the wait ends in the frame after the step happened.
    // The wait is made outside the co_await: GCC 12 destroys the temporaries of a co_await
    // expression (the predicate here) twice.
    Task<> cancelled = WaitUntil([token] { return token.stop_requested(); });
    co_await cancelled;
}

Task<> Popup::OnPlayOpenAnimation() {
    if (auto* animation = GetNode()->GetComponent<PopupAnimation>()) {
        return animation->PlayOpen();
    }
    return PlayStandardOpen(Transform());
}

Task<> Popup::OnPlayCloseAnimation() {
    if (auto* animation = GetNode()->GetComponent<PopupAnimation>()) {
        return animation->PlayClose();
    }
    return PlayStandardClose(Transform());
}

Task<> Popup::PlayStandardOpen(Node* node) {
    if (!node) {
        co_return;
    }
    node->SetLocalScale(0.0f);
    if (auto* fitter = node->GetComponent<PopupFitter>()) {
        fitter->SetPresence(0.0f);
    }
    Tween grow = PopupFitter::Animate(node, 1.0f, AnimationDuration).SetEase(Ease::OutBack);
    co_await grow.AwaitCompletion();
}

Task<> Popup::PlayStandardClose(Node* node) {
    if (!node) {
        co_return;
    }
    Tween shrink = PopupFitter::Animate(node, 0.0f, AnimationDuration).SetEase(Ease::InBack);
    co_await shrink.AwaitCompletion();
}

}  // namespace orvia
