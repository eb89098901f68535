#pragma once

#include "engine/core/Object.h"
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

// The review dialog of the desktop store (DesktopStoreReview): "Enjoying Orvia Hidden Objects?"
// with Rate now and Not now. It answers through WaitForResult whether the player chose Rate now
// (true); Not now, the close button and the backdrop answer false. The answer comes once the popup
// has closed. Opened above whatever is on screen; the popup manager builds its one instance from
// Template. Main thread only.
class ReviewPopup final : public Popup, public IResultSender<bool> {
public:
    static constexpr const char* TemplateName = "ReviewPopup";

    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a star, the question, a line of text and the
    // two buttons.
    static void Build(Node& root);

    // The answer of the current opening; an earlier waiter still without one gets false.
    Task<bool> WaitForResult() override;

    UIButton* RateNowButton() const { return _rateNow.Get(); }
    UIButton* NotNowButton() const { return _notNow.Get(); }
    void SetButtons(UIButton* rateNow, UIButton* notNow);

protected:
    void OnCreate() override;
    void OnOpenStart() override;
    void OnCloseComplete() override;

private:
    void Choose(bool rateNow);

    Handle<UIButton> _rateNow;
    Handle<UIButton> _notNow;
    bool _rateNowChosen = false;
    std::optional<TaskCompletionSource<bool>> _answer;
};

}  // namespace orvia
