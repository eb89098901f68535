#include "mainscreen/LevelsScrollView.h"

#include "content/Level.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

// Rounds to the nearest whole number, an exact half to the even neighbour (2.5 to 2, 3.5 to 4).
float RoundHalfToEven(float value) {
    const float floor = std::floor(value);
    const float fraction = value - floor;
    if (fraction > 0.5f) {
        return floor + 1.0f;
    }
    if (fraction < 0.5f) {
        return floor;
    }
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

}  // namespace

LevelsScrollView* LevelsScrollView::Build(Node& node) {
    node.AddComponent<RectMask>();
    // Transparent, but a raycast target: a drag that starts between two cells still scrolls.
    node.AddComponent<Image>()->SetColor(Color::Clear());
    Node* content = node.CreateChild("Content");
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, 0.0f});
    auto* scroll = node.AddComponent<LevelsScrollView>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    scroll->SetMovementType(ScrollMovementType::Elastic);
    return scroll;
}

void LevelsScrollView::FitColumns(orvia::LayoutSettings& settings, float viewportWidth) {
    const orvia::Padding& padding = settings.Padding;
    const Vec2 oldSize = settings.CellSize;
    const int oldColumns = std::max(1, settings.Columns);
    const float width = viewportWidth - padding.Left - padding.Right - padding.Space.x * static_cast<float>(oldColumns - 1);
    int columns = oldSize.x > 0.0f ? static_cast<int>(RoundHalfToEven(width / oldSize.x)) : oldColumns;
    columns = std::max(1, columns);
    // The cells share what the row leaves between its gaps, so the last one ends at the margin.
    const float rowWidth = viewportWidth - padding.Left - padding.Right - padding.Space.x * static_cast<float>(columns - 1);
    const float cellWidth = std::max(0.0f, rowWidth / static_cast<float>(columns));
    const float cellHeight = oldSize.x > 0.0f ? oldSize.y * cellWidth / oldSize.x : oldSize.y;
    settings.Columns = columns;
    settings.CellSize = {cellWidth, cellHeight};
}

std::unique_ptr<orvia::RecyclingSystem> LevelsScrollView::GetRecyclingSystem(
    const std::vector<std::shared_ptr<Level>>& levels, int defaultElementIndex) {
    Node* viewport = Viewport();
    _fittedWidth = viewport ? viewport->Size().x : 0.0f;
    _isRefitPending = false;
    FitColumns(LayoutSettings(), _fittedWidth);
    _dataSource = levels;
    return std::make_unique<Grid>(LayoutSettings(), viewport, Content(), levels, defaultElementIndex);
}

void LevelsScrollView::OnRectTransformDimensionsChange() {
    const Node* viewport = Viewport();
    if (viewport && RecyclingSystem() && std::abs(viewport->Size().x - _fittedWidth) > 0.5f) {
        // Not now: this comes from the layout pass, which must not see the cells change under it.
        _isRefitPending = true;
    }
}

void LevelsScrollView::LateUpdate() {
    if (_isRefitPending) {
        _isRefitPending = false;
        const int firstShown = FirstVisibleItem();
        if (Node* content = Content(); content && firstShown >= 0) {
            // The grid keeps its content's width; the content takes the viewport's again first.
            content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
            content->SetSizeDelta({0.0f, content->SizeDelta().y});
            Initialize(std::vector<std::shared_ptr<Level>>(_dataSource), firstShown);
        }
    }
    RecyclableScrollView::LateUpdate();
}

int LevelsScrollView::FirstVisibleItem() const {
    const Grid* grid = GetGrid();
    const Node* viewport = Viewport();
    if (!grid || !viewport) {
        return -1;
    }
    const float top = viewport->WorldRect().Max().y;
    int first = -1;
    for (int i = 0; i < grid->PoolSize(); ++i) {
        const LevelButton* cell = grid->Cell(i);
        if (!cell || cell->GetNode()->WorldRect().y >= top) {
            continue;
        }
        const auto found = std::find(_dataSource.begin(), _dataSource.end(), cell->Data());
        if (found != _dataSource.end()) {
            const int index = static_cast<int>(found - _dataSource.begin());
            first = first < 0 ? index : std::min(first, index);
        }
    }
    return first;
}

void LevelsScrollView::OnInited() {
    Node* content = Content();
    if (!content) {
        return;
    }
    std::vector<LevelButton*> buttons;
    content->GetComponentsInChildren<LevelButton>(buttons);
    for (LevelButton* button : buttons) {
        // The handlers go with the button when it returns to the pool.
        button->Click.Subscribe(WhileAlive(this, &LevelsScrollView::OnItemClick));
    }
}

void LevelsScrollView::OnItemClick(const std::shared_ptr<Level>& level) {
    const auto found = std::find(_dataSource.begin(), _dataSource.end(), level);
    _lastSelectedItem = found == _dataSource.end() ? -1 : static_cast<int>(found - _dataSource.begin());
}

}  // namespace orvia
