#pragma once

namespace orvia {

class Component;
class ILayoutController;
class ILayoutElement;
class LayoutGroup;
class Node;

// Reads what the layout elements of one node ask for. A node can carry several ILayoutElement
// components (an image, a text, a LayoutElement, a layout group); for each value the ones with
// the highest priority that have an opinion (a value of zero or more) win, and among those the
// largest value. Axis 0 is horizontal, axis 1 vertical, the same indices as Vec2. Static, main
// thread only.
class LayoutUtility {
public:
    struct AxisSizes {
        float min = 0.0f;
        float preferred = 0.0f;  // never below min
        float flexible = 0.0f;
    };

    // All three sizes along one axis in one look at the node's components (layout groups ask
    // this for every child, every pass). `ignoresLayout`, when given, is set to whether an
    // active element asks to be left out of its parent's layout.
    static AxisSizes SizesAlongAxis(const Node& node, int axis, bool* ignoresLayout = nullptr);

    static float MinSize(const Node& node, int axis);
    // Never below the minimum size.
    static float PreferredSize(const Node& node, int axis);
    static float FlexibleSize(const Node& node, int axis);

    static float MinWidth(const Node& node) { return MinSize(node, 0); }
    static float MinHeight(const Node& node) { return MinSize(node, 1); }
    static float PreferredWidth(const Node& node) { return PreferredSize(node, 0); }
    static float PreferredHeight(const Node& node) { return PreferredSize(node, 1); }
    static float FlexibleWidth(const Node& node) { return FlexibleSize(node, 0); }
    static float FlexibleHeight(const Node& node) { return FlexibleSize(node, 1); }

    // Whether an active layout element of the node asks its parent's layout group to leave it out.
    static bool IsIgnoringLayout(const Node& node);
    // Whether the node has an enabled layout element or layout controller at all.
    static bool HasLayoutElement(const Node& node);
    static bool HasLayoutController(const Node& node);
    // Whether the node carries an enabled layout group (the rebuilder walks up through these).
    static bool HasLayoutGroup(const Node& node);

    // The component as a layout element, controller or group, or nullptr. Same answers as
    // dynamic_cast, remembered per component type: layout passes ask this for every component
    // they meet, and a cross-cast costs more than the rest of a small layout.
    static ILayoutElement* AsLayoutElement(const Component& component);
    static ILayoutController* AsLayoutController(const Component& component);
    static LayoutGroup* AsLayoutGroup(const Component& component);

    // Sets the node's size along one axis whatever its anchors are, leaving the other axis'
    // size delta untouched (Node::SetSize would recompute both, and round the other one).
    static void SetSizeAlongAxis(Node& node, int axis, float size);

};

}  // namespace orvia
