#include "app/ServerErrorPopup.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

#include <utility>

namespace orvia {

namespace {

Text* LabelOf(UIButton* button) {
    Node* label = button ? button->GetNode()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace

VariableViews<View> ServerErrorPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &ServerErrorPopup::Build));
}

void ServerErrorPopup::Build(Node& root) {
    auto* popup = root.AddComponent<ServerErrorPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x94\xA7";  // wrench
    layout.title = Localization::Texts::Error_Label();
    layout.message = Localization::Texts::Message_ServerError();
    layout.primaryLabel = Localization::Texts::Button_Retry();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetRetryButton(frame.primary);
    popup->SetTexts(frame.title, frame.message, LabelOf(frame.primary));
}

void ServerErrorPopup::SetRetryButton(UIButton* button) { _retryButton = button; }

void ServerErrorPopup::SetTexts(Text* title, Text* message, Text* retryLabel) {
    _title = title;
    _message = message;
    _retryLabel = retryLabel;
}

Task<bool> ServerErrorPopup::WaitForResult() {
    if (_taskCompletionSource) {
        _taskCompletionSource->TrySetResult(false);
    }
    _taskCompletionSource.emplace();
    return _taskCompletionSource->Task();
}

void ServerErrorPopup::Answer(bool answer) {
    if (!_taskCompletionSource) {
        return;
    }
    // Taken out first: the waiter may open the popup again, and ask again, as it resumes.
    TaskCompletionSource<bool> source = std::move(*_taskCompletionSource);
    _taskCompletionSource.reset();
    source.TrySetResult(answer);
}

void ServerErrorPopup::OnCreate() {
    UIButton* retry = _retryButton.Get();
    if (!retry) {
        Log::Error("[ServerErrorPopup] No retry button");
        return;
    }
    Handle<ServerErrorPopup> self(this);
    retry->Click.Subscribe([self] {
        if (ServerErrorPopup* popup = self.Get()) {
            popup->Answer(true);
            popup->Close();
        }
    });
}

void ServerErrorPopup::OnOpenStart() {
    if (Text* title = _title.Get()) {
        title->SetText(Localization::Texts::Error_Label());
    }
    if (Text* message = _message.Get()) {
        message->SetText(Localization::Texts::Message_ServerError());
    }
    if (Text* label = _retryLabel.Get()) {
        label->SetText(Localization::Texts::Button_Retry());
    }
}

void ServerErrorPopup::OnCloseComplete() { Answer(false); }

}  // namespace orvia
