#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "ui/IViewFlow.h"
#include "ui/UIButton.h"
#include "ui/View.h"

#include <stop_token>

namespace orvia {

// Base of every dialog: a View held by the PopupManager, with the standard animations (it grows
// from nothing to full size with a slight overshoot and shrinks away with a slight pull-back; a
// PopupAnimation on the popup's node plays instead when there is one), an optional close button,
// and the two awaitable moments when it has opened and when it has closed. Subclasses react in
// the View hooks and close themselves with Close(). Its template sets the close button with
// SetButtonClose before the manager creates it. Main thread only.
class Popup : public View, public virtual IViewFlow {
public:
    static constexpr float AnimationDuration = 0.3f;

    Task<> WaitForOpen() override;
    Task<> WaitForClose() override;

    UIButton* ButtonClose() const { return _buttonClose.Get(); }
    // Whether the device's back action closes this popup when it is on top (most do).
    virtual bool ClosesOnBack() const { return true; }
    void SetButtonClose(UIButton* button) { _buttonClose = button; }

    // Subscribes the close button, then runs OnCreate.
    void Create() override;

    // The standard animations, for popups that show something else first and then animate the
    // usual way (and for their tests).
    static Task<> PlayStandardOpen(Node* node);
    static Task<> PlayStandardClose(Node* node);
    // Completes at the first frame update after `token` has been cancelled.
    static Task<> WaitForCancellation(std::stop_token token);

protected:
    // Starts closing this popup through the PopupManager (does not wait).
    void Close();

    Task<> OnPlayOpenAnimation() override;
    Task<> OnPlayCloseAnimation() override;

private:
    Handle<UIButton> _buttonClose;
    SubscriptionId _closeSubscription = 0;
};

}  // namespace orvia
