#pragma once

#include "engine/core/Geometry.h"

#include <string>

namespace orvia {

class Node;
class Component;

// A text picture of a subtree, one line per node in depth-first order:
//
//   List/Row1 (0, -40, 200, 40) active [LayoutElement, HorizontalLayoutGroup]
//
// — the node's path, its rect in its parent's space (x, y of the lower-left corner, width,
// height; y up, relative to the parent's pivot, scale and rotation included as bounds), whether
// it is active itself, and its components by type name. Numbers are rounded to two decimals so
// that tests can compare layouts against expected text. Main thread only.
class TreeDump {
public:
    static std::string Dump(const Node& root);
    static std::string Line(const Node& node);
    // The node's rect in its parent's space, as the dump prints it.
    static Rect RectInParent(const Node& node);
    // A number as the dump prints it: rounded to two decimals, trailing zeros dropped ("12.5").
    static std::string Number(float value);
    // A component's type name without namespaces ("LayoutElement").
    static std::string TypeName(const Component& component);

private:
    static void Append(const Node& node, std::string& out);
};

}  // namespace orvia
