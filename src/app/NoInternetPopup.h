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

// The dialog of the loading flows when the connection is lost: "no internet, check your
// connection", with a retry button, the standard close button and the backdrop. It answers
// through WaitForResult whether the player chose to retry (true) or just closed it (false); the
// answer comes once the popup has finished closing, whichever way it closed. The retry button
// only answers; it does not check the connection itself. The loading scene retries after any
// close, the level transition only after a retry.
//
// Built once by the popup manager from Template and reused for every opening; WaitForResult
// serves one waiter per opening (ask right after opening it). Its texts follow the current
// language each time it opens. Main thread only.
class NoInternetPopup final : public Popup, public IResultSender<bool> {
public:
    static constexpr const char* TemplateName = "NoInternetPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a signal icon, the message and Retry.
    static void Build(Node& root);

    // A new answer for the current opening. An earlier waiter that has not had its answer yet
    // gets false: only the latest one is answered by the close.
    Task<bool> WaitForResult() override;

    UIButton* RetryButton() const { return _retryButton.Get(); }
    void SetRetryButton(UIButton* button);
    void SetTexts(Text* title, Text* message, Text* retryLabel);

protected:
    void OnCreate() override;
    void OnOpenStart() override;
    void OnCloseComplete() override;

private:
    Handle<UIButton> _retryButton;
    std::optional<TaskCompletionSource<bool>> _taskCompletionSource;
    bool _result = false;
    Handle<Text> _title;
    Handle<Text> _message;
    Handle<Text> _retryLabel;
};

}  // namespace orvia
