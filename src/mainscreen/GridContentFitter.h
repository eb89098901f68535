#pragma once

#include "engine/core/Component.h"
#include "tasks/CancellationSource.h"
#include "tasks/Task.h"

#include <stop_token>

namespace orvia {

// Sizes the square cells of a grid layout group on the same node to its width, once: at the end
// of the first frame it makes as many columns of about RefItemWidth as fit (at least one: a grid
// narrower than that gets a single column the grid's width), and in the next frame it gives the
// node's layout element, when it has one, the height of the parent as its minimum height. Owned by
// its node; main thread only.
class GridContentFitter final : public Component {
public:
    // The reference width of one cell.
    static constexpr int RefItemWidth = 500;

    // The fits themselves, as they run after the first frame.
    void FitCellSize();
    void FitMinHeight();

    void Start() override;
    void OnDestroy() override;

private:
    Task<> FitCellSizeAtEndOfFrame(std::stop_token token);
    Task<> FitMinHeightNextFrame(std::stop_token token);

    CancellationSource _cancellation;
};

}  // namespace orvia
