#pragma once

#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"
#include "ui/IResultSender.h"
#include "ui/Popup.h"
#include "ui/UIButton.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvia {

class Node;
class Text;

// What the loading flows' error dialogs share: the standard frame with an icon, a title, a
// message and a Retry button beside the close button and the backdrop, texts that follow a
// change of language in place, and one answer through WaitForResult per opening. Each
// dialog decides when its answer is given (OnRetry, OnCloseComplete). Built once by the popup
// manager and reused; main thread only.
class RetryPopup : public Popup, public IResultSender<bool> {
public:
    // A new answer for the current opening. An earlier waiter that has not had its answer yet
    // gets false: only the latest one is answered.
    Task<bool> WaitForResult() override;

    UIButton* RetryButton() const { return _retryButton.Get(); }
    void SetRetryButton(UIButton* button) { _retryButton = button; }

protected:
    // The dialog's look: its icon and the text keys of its title and message.
    struct Look {
        const char* icon = "";
        std::string_view titleKey;
        std::string_view messageKey;
    };

    RetryPopup(const char* logTag, Look look) : _logTag(logTag), _look(look) {}

    // Fills `root` with the frame and wires it to `popup`, which lives on `root`.
    static void BuildFrame(RetryPopup& popup, Node& root);

    // Hands `answer` to the waiter, if there is one, and forgets it.
    void Answer(bool answer);
    // The player tapped Retry.
    virtual void OnRetry() = 0;

    void OnCreate() override;

private:
    const char* _logTag;
    Look _look;
    Handle<UIButton> _retryButton;
    std::optional<TaskCompletionSource<bool>> _taskCompletionSource;
};

}  // namespace orvia
