/*
 * Builds the frame shared by the retry dialogs and keeps at most one pending answer in an optional
 * completion source. WaitForResult creates the source; Answer, called by the subclasses, completes
 * and removes it, so answering again without a new wait does nothing. BuildFrame has to hand over
 * the retry button before OnCreate runs, because that is where its click is subscribed.
 */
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
    layout.title = Localization::Texts::Get(popup._look.titleKey);
    layout.message = Localization::Texts::Get(popup._look.messageKey);
    layout.primaryLabel = Localization::Texts::Button_Retry();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup.SetButtonClose(frame.close);
    popup.SetRetryButton(frame.primary);
    Localization::UITextLocalizer::Bind(frame.title, popup._look.titleKey);
    Localization::UITextLocalizer::Bind(frame.message, popup._look.messageKey);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Retry);
}

Task<bool> RetryPopup::WaitForResult() {
    if (_taskCompletionSource) {
        // The earlier waiter is completed first, since emplace destroys its source.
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
    // OnRetry is virtual, so the click reaches the override of the actual dialog.
    retry->Click.Subscribe(WhileAlive(this, &RetryPopup::OnRetry));
}

}  // namespace orvia
