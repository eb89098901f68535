#pragma once

#include "content/DataMap.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "ui/PopupWithData.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <memory>

namespace orvia {

// The gallery of the levels the player has started, opened from the main screen with
// PopupManager::Open<MyLevelsPopup>(DataMap::StartedLevels(), true): its Data is that snapshot
// of the started levels (null counts as none). A tall panel with the title, the area where the
// grid of level buttons goes and, in the same place, the picture shown while no level has been
// started. For now the area stays empty (the grid, its order and the slide in from the left come
// later); the empty-state picture shows exactly when the set is empty. The title follows the
// current language each time it opens. The popup manager builds its one instance from Template.
// Main thread only.
class MyLevelsPopup final : public PopupWithData<std::shared_ptr<const DataMap::LevelList>> {
public:
    static constexpr const char* TemplateName = "MyLevelsPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: a panel over most of the screen's height with the title, the grid's
    // area and the empty-state picture, and the close button.
    static void Build(Node& root);

    // The panel that holds everything (the part that slides).
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    // Where the grid of level buttons goes; it clips what scrolls out of it.
    Node* LevelsArea() const { return _levelsArea.Get(); }
    void SetLevelsArea(Node* area) { _levelsArea = area; }
    // What shows while no level has been started.
    Node* DefaultStateContainer() const { return _defaultStateContainer.Get(); }
    void SetDefaultStateContainer(Node* node) { _defaultStateContainer = node; }
    // The text that is set again in the current language whenever the popup opens.
    void SetTitle(Text* title) { _title = title; }

protected:
    void OnOpenStart() override;

private:
    Handle<Node> _container;
    Handle<Node> _levelsArea;
    Handle<Node> _defaultStateContainer;
    Handle<Text> _title;
};

}  // namespace orvia
