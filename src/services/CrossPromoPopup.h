#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "mainscreen/CrossPromoBar.h"
#include "ui/Popup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>

namespace orvia {

// The list of the maker's other games, opened by the settings popup's more-games button above
// it (closing the list returns to the settings). A panel with the title and a column
// (CrossPromoBar) that gets one CrossPromoButton per promoted game of CrossPromoSettings, in list
// order, each time the popup opens, and is emptied when it has closed. The panel slides in from
// beyond the left edge of the screen in 0.5 s (easing out) and back out the same way. Its title
// is bound to its key. The popup manager builds its one instance from Template. Main thread only.
class CrossPromoPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "CrossPromoPopup";
    static constexpr float SlideDuration = 0.5f;

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a game controller, the title and the
    // (empty) column of games.
    static void Build(Node& root);
    // Registers the games' row template with the element pool.
    static void RegisterPoolTemplates();

    // The panel that holds everything (the part that slides).
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    // The column the games' rows go into, and its bar.
    Node* List() const { return _list.Get(); }
    CrossPromoBar* Bar() const { return _crossPromoBar.Get(); }
    void SetList(Node* list, CrossPromoBar* bar);
    // Where the panel waits while hidden: its own width and then some left of its place, wholly
    // off screen.
    Vec2 HiddenPosition() const { return _hiddenPosition; }

protected:
    void OnCreate() override;
    void OnOpenStart() override;
    void OnCloseComplete() override;
    Task<> OnPlayOpenAnimation() override;
    Task<> OnPlayCloseAnimation() override;

private:
    void PlaceHidden();

    Handle<Node> _container;
    Handle<Node> _list;
    Handle<CrossPromoBar> _crossPromoBar;
    Vec2 _hiddenPosition{0.0f};
};

}  // namespace orvia
