/*
 * Start launches two independent one-shot tasks, each waiting for its own point in the frame cycle
 * before measuring, and both take their token from the source that OnDestroy cancels.
 */
#include "mainscreen/GridContentFitter.h"

#include "engine/layout/GridLayoutGroup.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"

#include <algorithm>

namespace orvia {

void GridContentFitter::Start() {
    TasksUtils::AvoidUnobserved(FitCellSizeAtEndOfFrame(_cancellation.Token()));
    TasksUtils::AvoidUnobserved(FitMinHeightNextFrame(_cancellation.Token()));
}

void GridContentFitter::OnDestroy() { _cancellation.Cancel(); }

Task<> GridContentFitter::FitCellSizeAtEndOfFrame(std::stop_token token) {
    co_await EndOfFrame(token);
    FitCellSize();
}

Task<> GridContentFitter::FitMinHeightNextFrame(std::stop_token token) {
    co_await NextFrame(token);
    FitMinHeight();
}

void GridContentFitter::FitCellSize() {
    Node* node = GetNode();
    auto* grid = node ? node->GetComponent<GridLayoutGroup>() : nullptr;
    if (!grid) {
        return;
    }
    const float width = node->Size().x;
    // Columns are counted from the full width, before padding and gaps come off, so cells can end
    // up narrower than the reference: width 1000 gives 2 columns, and with padding 20 a side and
    // spacing 20 each cell is 470.
    const int columns = std::max(1, static_cast<int>(width) / RefItemWidth);
    const RectOffset& padding = grid->Padding();
    const float side = (width - static_cast<float>(padding.left) - static_cast<float>(padding.right) -
                        grid->Spacing().x * static_cast<float>(columns - 1)) /
                       static_cast<float>(columns);
    // Padding and gaps wider than the node would make the side negative, so it stops at zero.
    grid->SetCellSize(Vec2(std::max(0.0f, side)));
}

void GridContentFitter::FitMinHeight() {
    Node* node = GetNode();
    auto* element = node ? node->GetComponent<LayoutElement>() : nullptr;
    if (!element || !node->Parent()) {
        return;
    }
    element->SetMinHeight(node->Parent()->Size().y);
}

}  // namespace orvia
