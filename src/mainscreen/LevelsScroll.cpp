/*
 * Builds a bar of level buttons in one of two layouts, a sideways-scrolling row or a fixed grid,
 * and fills it. Both builders hand a container and a scroll view to the base bar through SetParts,
 * so filling works the same for either. SetData passes each level to AddItem, and OnItemAdded
 * gives a button its size.
 */
#include "mainscreen/LevelsScroll.h"

#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/GridLayoutGroup.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/widgets/ScrollView.h"

namespace orvia {

LevelsScroll* LevelsScroll::Build(Node& node) {
    node.AddComponent<RectMask>();
    node.AddComponent<Image>()->SetColor(Color::Clear());
    Node* container = node.CreateChild("Container");
    // Grows to the right from the viewport's left edge, as tall as the viewport.
    container->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    container->SetPivot({0.0f, 0.5f});
    container->SetSizeDelta({0.0f, 0.0f});
    auto* row = container->AddComponent<HorizontalLayoutGroup>();
    row->SetSpacing(DefaultSpacing);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    // The group only positions the buttons: their width and height stay as OnItemAdded set them.
    row->SetControlsChildWidth(false);
    row->SetControlsChildHeight(false);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    // Makes the container as wide as its row, which gives the scroll view its range: three buttons
    // need three widths plus two gaps of 32.
    container->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* scroll = node.AddComponent<ScrollView>();
    scroll->SetContent(container);
    scroll->SetHorizontal(true);
    scroll->SetVertical(false);
    auto* bar = node.AddComponent<LevelsScroll>();
    bar->SetParts(container, scroll);
    return bar;
}

// Rows fill up to the given column count, so five levels in three columns make a row of three and
// one of two. No mask is added here, unlike in the row.
LevelsScroll* LevelsScroll::BuildGrid(Node& node, int columns, Vec2 cellSize, float spacing) {
    node.AddComponent<Image>()->SetColor(Color::Clear());
    Node* container = node.CreateChild("Container");
    container->StretchToParent();
    auto* grid = container->AddComponent<GridLayoutGroup>();
    grid->SetConstraint(GridLayoutGroup::ConstraintMode::FixedColumnCount);
    grid->SetConstraintCount(columns);
    grid->SetCellSize(cellSize);
    grid->SetSpacing(Vec2(spacing));
    grid->SetChildAlignment(LayoutGroup::Alignment::UpperCenter);
    // A scroll view that never moves: the bar's base class looks after it as for the row.
    auto* scroll = node.AddComponent<ScrollView>();
    scroll->SetContent(container);
    scroll->SetHorizontal(false);
    scroll->SetVertical(false);
    auto* bar = node.AddComponent<LevelsScroll>();
    bar->SetParts(container, scroll);
    bar->SetCellSize(cellSize);
    return bar;
}

void LevelsScroll::SetParts(Node* container, ScrollView* scroll) {
    SetContainer(container);
    SetScroll(scroll);
}

void LevelsScroll::SetData(const std::vector<std::shared_ptr<Level>>& levels) {
    for (const std::shared_ptr<Level>& level : levels) {
        AddItem(level);
    }
}

// The size is read as a button is added; a later SetCellSize leaves the existing buttons as they
// are.
void LevelsScroll::OnItemAdded(LevelButton* button) { button->GetNode()->SetSizeDelta(_cellSize); }

}  // namespace orvia
