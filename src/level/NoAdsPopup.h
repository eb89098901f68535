#pragma once

#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/Popup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

namespace orvia {

class Node;

// The notice the level screen shows when the player asks for a video (for a hint) and none is
// ready: "no video right now, try again a little later". It has no behaviour of its own beyond
// Popup: its OK button is the popup's close button, and the backdrop and the back key close it
// too. Its texts follow the current language each time it opens. The popup manager builds its
// one instance from Template; the level screen opens it with PopupManager::Open<NoAdsPopup>(false).
// Main thread only.
class NoAdsPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "NoAdsPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a television, the notice and OK.
    static void Build(Node& root);

    // The texts that are set again in the current language whenever the popup opens.
    void SetTexts(Text* title, Text* message, Text* okLabel);

protected:
    void OnOpenStart() override;

private:
    Handle<Text> _title;
    Handle<Text> _message;
    Handle<Text> _okLabel;
};

}  // namespace orvia
