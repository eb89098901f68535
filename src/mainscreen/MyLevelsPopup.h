#pragma once

#include "content/DataMap.h"
#include "engine/tween/Ease.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "mainscreen/LayoutSettings.h"
#include "tasks/Task.h"
#include "ui/PopupWithData.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvia {

class Level;
class LevelsScrollView;

// The gallery of the levels the player has started, opened from the main screen with
// PopupManager::Open<MyLevelsPopup>(DataMap::StartedLevels(), true): its Data is that snapshot
// of the started levels (null counts as none). A tall panel with the title and the recycling grid
// of level buttons, the most recently started level first; the picture shown while no level has
// been started takes the grid's place. The panel slides in from the left edge and back out; the
// grid's buttons go back to the element pool once the popup has closed.
//
// Every level here was started, so a tap on one opens the level information popup above this
// one (LevelButton's rule). Its texts follow a change of language while it is open. The popup
// manager builds its one instance from Template. Main thread only.
class MyLevelsPopup final : public PopupWithData<std::shared_ptr<const DataMap::LevelList>> {
public:
    static constexpr const char* TemplateName = "MyLevelsPopup";
    static constexpr float SlideDuration = 0.5f;

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: a panel over most of the screen's height with the title, the grid
    // and the empty-state picture, and the close button.
    static void Build(Node& root);
    // The grid's margins and cells; the grid fits its columns to its width from these.
    static orvia::LayoutSettings GridSettings();

    // `levels` ordered by the moment each was started, latest first; levels started at the same
    // moment keep their order.
    static std::vector<std::shared_ptr<Level>> NewestFirst(const DataMap::LevelList& levels);

    // The panel that holds everything (the part that slides).
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    // The recycling grid of the started levels.
    LevelsScrollView* LevelBar() const { return _levelBar.Get(); }
    void SetLevelBar(LevelsScrollView* levelBar);
    // The grid's viewport (it clips what scrolls out of it).
    Node* LevelsArea() const;
    // What shows while no level has been started.
    Node* DefaultStateContainer() const { return _defaultStateContainer.Get(); }
    void SetDefaultStateContainer(Node* node) { _defaultStateContainer = node; }
    // Where the panel waits while the popup is closed: its own width to the left, off screen.
    Vec2 HiddenPosition() const { return _hiddenPosition; }
    // The words of the empty state.
    Text* EmptyMessage() const { return _emptyMessage.Get(); }
    void SetEmptyMessage(Text* message) { _emptyMessage = message; }

protected:
    // Puts the panel at its hidden place.
    void OnCreate() override;
    // The empty state, and the grid filled with the started levels.
    void OnOpenStart() override;
    Task<> OnPlayOpenAnimation() override;
    Task<> OnPlayCloseAnimation() override;
    // The grid's buttons go back to the pool.
    void OnCloseComplete() override;

private:
    void Hide();
    Task<> Slide(Vec2 position, Ease ease);
    void FillGrid(const std::vector<std::shared_ptr<Level>>& levels);
    // Shortens the panel to its cards (or its empty state) when they leave room below.
    void FitPanelToCards(bool isEmpty);
    // Reads the progress of the levels whose start date is not known yet, then fills the grid.
    Task<> ReadAndFill(std::vector<std::shared_ptr<Level>> levels, std::uint64_t opening);

    Handle<Node> _container;
    Handle<LevelsScrollView> _levelBar;
    Handle<Node> _defaultStateContainer;
    Handle<Text> _emptyMessage;
    Vec2 _hiddenPosition{0.0f, 0.0f};
    // Counts openings, so that a fill finishing after the popup closed (or opened again) is
    // dropped.
    std::uint64_t _opening = 0;
};

}  // namespace orvia
