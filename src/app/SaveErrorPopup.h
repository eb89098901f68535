#pragma once

#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "save/SaveManager.h"
#include "ui/PopupWithData.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>
#include <string_view>

namespace orvia {

class Node;

// The notice that the player's progress cannot be saved, with the reason in plain words (the
// device is full, or the game may not write its files) and that play goes on. It is opened with
// the reason as its data, by SaveFailureNotice, at most once a run. Like the other notices its
// OK button is the popup's close button, and the backdrop and the back key close it too; its
// texts follow a change of language while it is open. Main thread only.
class SaveErrorPopup final : public PopupWithData<SaveManager::WriteFailure> {
public:
    static constexpr const char* TemplateName = "SaveErrorPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a floppy disk, the notice and OK.
    static void Build(Node& root);

    // The message shown for a reason: its text key, and its text in the current language.
    static std::string_view MessageKeyFor(SaveManager::WriteFailure reason);
    static std::string MessageFor(SaveManager::WriteFailure reason);

    // The message, bound to the reason's text when the popup opens.
    void SetMessageText(Text* message);

protected:
    void OnOpenStart() override;

private:
    Handle<Text> _message;
};

}  // namespace orvia
