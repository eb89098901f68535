#pragma once

#include "mainscreen/LayoutSettings.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/RecyclableScrollView.h"
#include "mainscreen/VerticalRecyclingSystem.h"

#include <memory>
#include <vector>

namespace orvia {

class Level;
class Node;

// The recycling grid of level buttons of the main screen and the started-levels popup. Before it
// builds its grid it fits the number of columns to its viewport (keeping the cells' shape), and it
// remembers which level was tapped last, so that the screen can open the list at that row the next
// time. When the viewport changes width (the window was resized) the grid is built again for the
// new width, from the row it showed at the top. Its node is the viewport (clipping and catching
// drags between the cells); its content is the child "Content". Owned by its node; main thread
// only.
class LevelsScrollView final : public RecyclableScrollView<std::shared_ptr<Level>> {
public:
    using Grid = VerticalRecyclingSystem<LevelButton, std::shared_ptr<Level>>;

    // The look: the clipping viewport, its content and this component.
    static LevelsScrollView* Build(Node& node);

    // The number of columns and the cell size that fit a viewport `viewportWidth` wide: the row's
    // free width, divided by the cell width and rounded to the nearest whole number (an exact half
    // going to the even one), gives the columns, at least one; the cells then share the row's
    // width and keep their shape.
    static void FitColumns(orvia::LayoutSettings& settings, float viewportWidth);

    // The index, in the list last shown, of the level tapped last (-1 when that level was not
    // in it); 0 at first.
    int LastSelectedItem() const { return _lastSelectedItem; }
    void SetLastSelectedItem(int index) { _lastSelectedItem = index; }
    const std::vector<std::shared_ptr<Level>>& DataSource() const { return _dataSource; }
    // The grid of the last Initialize, or null.
    Grid* GetGrid() const { return dynamic_cast<Grid*>(RecyclingSystem()); }
    // The index of the first level whose button shows in the viewport, -1 for none.
    int FirstVisibleItem() const;

    void OnRectTransformDimensionsChange() override;
    void LateUpdate() override;

protected:
    std::unique_ptr<orvia::RecyclingSystem> GetRecyclingSystem(const std::vector<std::shared_ptr<Level>>& levels,
                                                                int defaultElementIndex) override;
    void OnInited() override;

private:
    void OnItemClick(const std::shared_ptr<Level>& level);

    int _lastSelectedItem = 0;
    std::vector<std::shared_ptr<Level>> _dataSource;
    // The viewport width the columns were fitted to, and whether the grid waits to be refitted.
    float _fittedWidth = -1.0f;
    bool _isRefitPending = false;
};

}  // namespace orvia
