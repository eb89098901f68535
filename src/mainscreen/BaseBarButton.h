#pragma once

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "ui/ListElement.h"
#include "ui/UIButton.h"

namespace orvia {

// A pooled button of a bar (BaseBar) that shows one data item: a category tab, a promoted game.
// It works with the UIButton on its own node: when the element wakes it takes that button and
// lets a tap reach the overridable OnClick. Owned by its node; main thread only.
template <typename TData>
class BaseBarButton : public ListElement<TData> {
public:
    // The button on the element's own node (looked up on first use when the element has not
    // woken yet).
    UIButton* Button() {
        if (!_button) {
            TakeButton();
        }
        return _button.Get();
    }

    void Awake() override { TakeButton(); }

    // What a tap does (public for the code that stands in for a finger).
    virtual void OnClick() {}

private:
    void TakeButton() {
        if (_subscribed) {
            return;
        }
        Node* node = this->GetNode();
        auto* button = node ? node->template GetComponent<UIButton>() : nullptr;
        if (!button) {
            return;
        }
        _button = button;
        _subscribed = true;
        // The button lives on the same node, so it never outlives this element.
        button->Click.Subscribe([this] { OnClick(); });
    }

    Handle<UIButton> _button;
    bool _subscribed = false;
};

}  // namespace orvia
