/*
 * Fades a backdrop image in and out and passes its button's clicks on through an event of its own.
 * Awake and the setters supply the parts, and Bind keeps one click subscription at a time. Both
 * fades share one tween, so starting either replaces the other.
 */
#include "ui/PopupBlocker.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"

namespace orvia {

void PopupBlocker::Awake() {
    Bind();
    if (Image* image = _image.Get()) {
        image->SetAlpha(0.0f);
    }
}

void PopupBlocker::SetImage(Image* image) {
    _image = image;
    if (image) {
        image->SetAlpha(0.0f);
    }
}

void PopupBlocker::SetButton(Button* button) {
    _button = button;
    Bind();
}

// Looks on its own node only for what no setter supplied. Binding the same button again changes
// nothing; a different one first drops the old subscription, so a tap is never reported twice.
void PopupBlocker::Bind() {
    Node* node = GetNode();
    if (!_image && node) {
        _image = node->GetComponent<Image>();
    }
    if (!_button && node) {
        _button = node->GetComponent<Button>();
    }
    Button* button = _button.Get();
    if (!button || _subscribedButton == button) {
        return;
    }
    if (Button* previous = _subscribedButton.Get()) {
        previous->OnClick.Unsubscribe(_buttonClick);
    }
    Handle<PopupBlocker> self(this);
    _buttonClick = button->OnClick.Subscribe([self] {
        if (PopupBlocker* blocker = self.Get()) {
            blocker->_click.Invoke();
        }
    });
    _subscribedButton = button;
}

void PopupBlocker::FadeIn() {
    Image* image = _image.Get();
    if (!image) {
        return;
    }
    image->SetEnabled(true);
    _tweener.Kill();
    _tweener = Tweens::Fade(image, VisibleAlpha, FadeDuration);
}

void PopupBlocker::FadeOut() {
    Image* image = _image.Get();
    if (!image) {
        return;
    }
    _tweener.Kill();
    // A handle, because the image may be destroyed before the fade ends.
    Handle<Image> target(image);
    _tweener = Tweens::Fade(image, 0.0f, FadeDuration).OnComplete([target] {
        if (Image* faded = target.Get()) {
            faded->SetEnabled(false);
        }
    });
}

void PopupBlocker::SetActive(bool isActive) {
    if (Node* node = GetNode()) {
        node->SetActive(isActive);
    }
}

void PopupBlocker::Cover(Node& top) {
    Node* node = GetNode();
    if (!node || &top == node || top.Parent() != node->Parent()) {
        return;
    }
    const int topIndex = top.SiblingIndex();
    // Leaving a lower place shifts top down by one: from 0 with top at 3, index 2 lands just
    // beneath it; from 5, index 3 pushes top up to 4.
    node->SetSiblingIndex(node->SiblingIndex() < topIndex ? topIndex - 1 : topIndex);
}

}  // namespace orvia
