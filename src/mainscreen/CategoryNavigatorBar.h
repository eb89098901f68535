#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/widgets/Toggle.h"
#include "ui/LayoutTemplate.h"

#include <utility>
#include <vector>

namespace orvia {

class Node;

// The carousel's page dots: one two-state dot per banner in a row under the carousel, the dot of
// the banner in the middle switched on. The carousel adds a dot per banner (AddItemCircle),
// lights the current one after arranging and after every move (CircleActive) and clears the row
// with itself. Dots are copies of `_circleTemplate` (by default BuildCircle: a small grey dot
// with an accent checkmark) made under the bar's own node, which lays them out in a row; they
// take no taps. Lives on the bar's scene object; main thread only.
class CategoryNavigatorBar final : public Component {
public:
    static constexpr float DotSize = 18.0f;
    static constexpr float DotSpacing = 14.0f;

    // The default dot: a Toggle whose checkmark is the lit dot.
    static void BuildCircle(Node& node);
    // Fills the bar's node: the row layout and this component, with the default dot.
    static CategoryNavigatorBar* Build(Node& node);

    const LayoutTemplate& CircleTemplate() const { return _circleTemplate; }
    void SetCircleTemplate(LayoutTemplate circleTemplate) { _circleTemplate = std::move(circleTemplate); }

    // Appends one dot, switched off.
    void AddItemCircle();
    // Switches the dot lit last off and the dot at `index` on; an index without a dot is ignored.
    void CircleActive(int index);
    // Removes every dot.
    void Clear();

    int CircleCount() const { return static_cast<int>(_circles.size()); }
    Toggle* Circle(int index) const;
    // The index of the dot lit last (0 at first).
    int LastActive() const { return _lastActive; }

private:
    LayoutTemplate _circleTemplate{"Circle", &CategoryNavigatorBar::BuildCircle};
    std::vector<Handle<Toggle>> _circles;
    int _lastActive = 0;
};

}  // namespace orvia
