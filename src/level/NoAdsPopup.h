#pragma once

#include "ui/Popup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

namespace orvia {

class Node;

// The notice the level screen shows when the player asks for a video (for a hint) and none is
// ready: "no video right now, try again a little later". It has no behaviour of its own beyond
// Popup: its OK button is the popup's close button, and the backdrop and the back key close it
// too. Its texts follow a change of language while it is open. The popup manager builds its
// one instance from Template; the level screen opens it with PopupManager::Open<NoAdsPopup>(false).
// Main thread only.
class NoAdsPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "NoAdsPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a television, the notice and OK.
    static void Build(Node& root);

};

}  // namespace orvia
