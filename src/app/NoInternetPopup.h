#pragma once

#include "app/RetryPopup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

namespace orvia {

class Node;

// The dialog of the loading flows when the connection is lost: "no internet, check your
// connection", with a retry button, the standard close button and the backdrop. It answers
// through WaitForResult whether the player chose to retry (true) or just closed it (false); the
// answer comes once the popup has finished closing, whichever way it closed. The retry button
// only answers; it does not check the connection itself. The loading scene retries after any
// close, the level transition only after a retry. Main thread only.
class NoInternetPopup final : public RetryPopup {
public:
    static constexpr const char* TemplateName = "NoInternetPopup";

    NoInternetPopup();

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a signal icon, the message and Retry.
    static void Build(Node& root);

protected:
    void OnRetry() override;
    void OnOpenStart() override;
    void OnCloseComplete() override;

private:
    bool _result = false;
};

}  // namespace orvia
