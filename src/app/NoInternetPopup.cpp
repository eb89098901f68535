#include "app/NoInternetPopup.h"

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

VariableViews<View> NoInternetPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &NoInternetPopup::Build));
}

void NoInternetPopup::Build(Node& root) {
    auto* popup = root.AddComponent<NoInternetPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x93\xA1";  // satellite antenna
    layout.title = Localization::Texts::Error_NoInternet();
    layout.message = Localization::Texts::Message_CheckConnection();
    layout.primaryLabel = Localization::Texts::Button_Retry();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetRetryButton(frame.primary);
    popup->SetTexts(frame.title, frame.message, LabelOf(frame.primary));
}

void NoInternetPopup::SetRetryButton(UIButton* button) { _retryButton = button; }

void NoInternetPopup::SetTexts(Text* title, Text* message, Text* retryLabel) {
    _title = title;
    _message = message;
    _retryLabel = retryLabel;
}

Task<bool> NoInternetPopup::WaitForResult() {
    if (_taskCompletionSource) {
        _taskCompletionSource->TrySetResult(false);
    }
    _taskCompletionSource.emplace();
    return _taskCompletionSource->Task();
}

void NoInternetPopup::OnCreate() {
    UIButton* retry = _retryButton.Get();
    if (!retry) {
        Log::Error("[NoInternetPopup] No retry button");
        return;
    }
    Handle<NoInternetPopup> self(this);
    retry->Click.Subscribe([self] {
        if (NoInternetPopup* popup = self.Get()) {
            popup->_result = true;
            popup->Close();
        }
    });
}

void NoInternetPopup::OnOpenStart() {
    _result = false;
    if (Text* title = _title.Get()) {
        title->SetText(Localization::Texts::Error_NoInternet());
    }
    if (Text* message = _message.Get()) {
        message->SetText(Localization::Texts::Message_CheckConnection());
    }
    if (Text* label = _retryLabel.Get()) {
        label->SetText(Localization::Texts::Button_Retry());
    }
}

void NoInternetPopup::OnCloseComplete() {
    if (_taskCompletionSource) {
        // Taken out first: the waiter may open the popup again, and ask again, as it resumes.
        TaskCompletionSource<bool> source = std::move(*_taskCompletionSource);
        _taskCompletionSource.reset();
        source.TrySetResult(_result);
    }
}

}  // namespace orvia
