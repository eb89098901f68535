#include "app/RetryPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "ui/Theme.h"

#include <utility>

namespace orvia {

void RetryPopup::BuildFrame(RetryPopup& popup, Node& root) {
    Theme::PopupFrameLayout layout;
    layout.icon = popup._look.icon;
    layout.title = popup._look.title();
    layout.message = popup._look.message();
    layout.primaryLabel = Localization::Texts::Button_Retry();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup.SetButtonClose(frame.close);
    popup.SetRetryButton(frame.primary);
    popup.SetTexts(frame.title, frame.message, Theme::ButtonLabel(frame.primary));
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Retry);
}

void RetryPopup::SetTexts(Text* title, Text* message, Text* retryLabel) {
    _title = title;
    _message = message;
    _retryLabel = retryLabel;
}

Task<bool> RetryPopup::WaitForResult() {
    if (_taskCompletionSource) {
        _taskCompletionSource->TrySetResult(false);
    }
    _taskCompletionSource.emplace();
    return _taskCompletionSource->Task();
}

void RetryPopup::Answer(bool answer) {
    if (!_taskCompletionSource) {
        return;
    }
    // Taken out first: the waiter may open the popup again, and ask again, as it resumes.
    TaskCompletionSource<bool> source = std::move(*_taskCompletionSource);
    _taskCompletionSource.reset();
    source.TrySetResult(answer);
}

void RetryPopup::OnCreate() {
    UIButton* retry = _retryButton.Get();
    if (!retry) {
        Log::Error("[{}] No retry button", _logTag);
        return;
    }
    retry->Click.Subscribe(WhileAlive(this, &RetryPopup::OnRetry));
}

void RetryPopup::OnOpenStart() {
    if (Text* title = _title.Get()) {
        title->SetText(_look.title());
    }
    if (Text* message = _message.Get()) {
        message->SetText(_look.message());
    }
    if (Text* label = _retryLabel.Get()) {
        label->SetText(Localization::Texts::Button_Retry());
    }
}

}  // namespace orvia
