#pragma once

#include "engine/Object.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"
#include "ui/IResultSender.h"
#include "ui/Popup.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <optional>

namespace orvia {

class Node;
class Text;

// The dialog of the loading flows when the content server fails or sends something unusable:
// "something went wrong, please try again", with a retry button, the standard close button and
// the backdrop. It answers through WaitForResult: true at the moment Retry is tapped (while the
// popup is still closing, so the retry starts at once), false once the popup has finished
// closing any other way.
//
// Built once by the popup manager from Template and reused for every opening; WaitForResult
// serves one waiter per opening (ask right after opening it). Its texts follow the current
// language each time it opens. Main thread only.
class ServerErrorPopup final : public Popup, public IResultSender<bool> {
public:
    static constexpr const char* TemplateName = "ServerErrorPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a tools icon, the message and Retry.
    static void Build(Node& root);

    // A new answer for the current opening. An earlier waiter that has not had its answer yet
    // gets false: only the latest one is answered.
    Task<bool> WaitForResult() override;

    UIButton* RetryButton() const { return _retryButton.Get(); }
    void SetRetryButton(UIButton* button);
    void SetTexts(Text* title, Text* message, Text* retryLabel);

protected:
    void OnCreate() override;
    void OnOpenStart() override;
    void OnCloseComplete() override;

private:
    // Hands `answer` to the waiter, if there is one, and forgets it.
    void Answer(bool answer);

    Handle<UIButton> _retryButton;
    std::optional<TaskCompletionSource<bool>> _taskCompletionSource;
    Handle<Text> _title;
    Handle<Text> _message;
    Handle<Text> _retryLabel;
};

}  // namespace orvia
