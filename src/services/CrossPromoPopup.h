#pragma once

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/Popup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>

namespace orvia {

// The list of the maker's other games, opened by the settings popup's more-games button above
// it (closing the list returns to the settings). A panel with the title and a column in which
// each promoted game gets a row with its icon, name and description (AddRow gives the row its
// look). For now the column stays as its template left it: filling it from the promoted games,
// their taps and the slide in from the left come later. Its title follows the current language
// each time it opens. The popup manager builds its one instance from Template. Main thread only.
class CrossPromoPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "CrossPromoPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a game controller, the title and the
    // (empty) column of games.
    static void Build(Node& root);

    // One promoted game's row at the end of `list`: a rounded row with the icon's place ("Icon",
    // an Image waiting for the game's sprite) on the left and the name and description texts
    // ("Name", "Description") beside it.
    static Node* AddRow(Node& list, std::string name, std::string description);

    // The panel that holds everything (the part that slides).
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    // The column the games' rows go into.
    Node* List() const { return _list.Get(); }
    void SetList(Node* list) { _list = list; }
    // The text that is set again in the current language whenever the popup opens.
    void SetTitle(Text* title) { _title = title; }

protected:
    void OnOpenStart() override;

private:
    Handle<Node> _container;
    Handle<Node> _list;
    Handle<Text> _title;
};

}  // namespace orvia
