#include "ui/UIButton.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "tasks/DelayCall.h"

namespace orvia {

UIButton::UIButton() {
    // The subscription lives in the engine button's own event, so it goes with the button.
    Button::OnClick.Subscribe([this] { OnClick(); });
}

Event<>& UIButton::StaticClick() {
    static Event<> event;
    return event;
}

void UIButton::SetActive(bool isActive) {
    Node* node = GetNode();
    if (!node) {
        return;
    }
    node->SetActive(isActive);
    DelayCall::SkipFrames(1, [button = Handle<Node>(node)] {
        if (Node* target = button.Get(); target && target->Parent()) {
            LayoutRebuilder::MarkLayoutForRebuild(target->Parent());
        }
    });
}

void UIButton::OnClick() {
    Click.Invoke();
    StaticClick().Invoke();
}

}  // namespace orvia
