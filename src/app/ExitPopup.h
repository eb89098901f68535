#pragma once

#include "engine/core/Object.h"
#include "ui/Popup.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

namespace orvia {

class Node;

// The question the main screen asks when the player presses back there: leave the game? Its
// confirm button quits the application; its close button and the backdrop only close it. The
// main screen opens it with PopupManager::Open<ExitPopup>(true); the popup manager builds its one
// instance from Template. Its texts follow a change of language while it is open. Main thread
// only.
class ExitPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "ExitPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a door, the question and a yes button.
    static void Build(Node& root);

    UIButton* ButtonYes() const { return _buttonYes.Get(); }
    void SetButtonYes(UIButton* button) { _buttonYes = button; }

protected:
    // Subscribes the confirm button to quitting.
    void OnCreate() override;

private:
    Handle<UIButton> _buttonYes;
};

}  // namespace orvia
