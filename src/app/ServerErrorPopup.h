#pragma once

#include "app/RetryPopup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

namespace orvia {

class Node;

// The dialog of the loading flows when the content server fails or sends something unusable:
// "something went wrong, please try again", with a retry button, the standard close button and
// the backdrop. It answers through WaitForResult: true at the moment Retry is tapped (while the
// popup is still closing, so the retry starts at once), false once the popup has finished
// closing any other way. Main thread only.
class ServerErrorPopup final : public RetryPopup {
public:
    static constexpr const char* TemplateName = "ServerErrorPopup";

    ServerErrorPopup();

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a tools icon, the message and Retry.
    static void Build(Node& root);

protected:
    void OnRetry() override;
    void OnCloseComplete() override;
};

}  // namespace orvia
