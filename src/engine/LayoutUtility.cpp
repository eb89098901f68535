/*
 * Answers layout questions about a node by scanning its active components: which sizes it asks for
 * and whether it takes part in layout at all. The size getters go through LayoutProperty, which
 * settles disagreements between components by priority. The Has... checks decide where
 * LayoutRebuilder's walks start and stop. SetSizeAlongAxis is the one method that changes a node.
 * Nothing is cached, so each call sees the current components.
 */
#include "engine/LayoutUtility.h"

#include "engine/ILayoutController.h"
#include "engine/ILayoutElement.h"
#include "engine/LayoutGroup.h"
#include "engine/Node.h"

#include <algorithm>
#include <climits>

namespace orvia {

float LayoutUtility::Read(const ILayoutElement& element, Property property, int axis) {
    switch (property) {
        case Property::Min:
            return axis == 0 ? element.MinWidth() : element.MinHeight();
        case Property::Preferred:
            return axis == 0 ? element.PreferredWidth() : element.PreferredHeight();
        case Property::Flexible:
            return axis == 0 ? element.FlexibleWidth() : element.FlexibleHeight();
    }
    // Reached only by a value outside the enum; negative, so LayoutProperty skips it.
    return -1.0f;
}

// The highest priority with an opinion wins, and the largest value among equals. With 200 at
// priority 0, and 50 and 80 at priority 1, the result is 80. The fallback is returned only if no
// active element gives a value.
float LayoutUtility::LayoutProperty(const Node& node, Property property, int axis, float fallback) {
    float result = fallback;
    int bestPriority = INT_MIN;
    for (const auto& component : node.Components()) {
        const auto* element = dynamic_cast<const ILayoutElement*>(component.get());
        if (!element || !component->IsActiveAndEnabled()) {
            continue;
        }
        const int priority = element->LayoutPriority();
        if (priority < bestPriority) {
            continue;
        }
        const float value = Read(*element, property, axis);
        // Below zero means the element has no opinion on this value.
        if (value < 0.0f) {
            continue;
        }
        if (priority > bestPriority) {
            result = value;
            bestPriority = priority;
        } else if (value > result) {
            result = value;
        }
    }
    return result;
}

float LayoutUtility::MinSize(const Node& node, int axis) {
    return LayoutProperty(node, Property::Min, axis, 0.0f);
}

// Never below the minimum: a minimum of 100 with a preferred size of 60 gives 100.
float LayoutUtility::PreferredSize(const Node& node, int axis) {
    return std::max(LayoutProperty(node, Property::Min, axis, 0.0f),
                    LayoutProperty(node, Property::Preferred, axis, 0.0f));
}

float LayoutUtility::FlexibleSize(const Node& node, int axis) {
    return LayoutProperty(node, Property::Flexible, axis, 0.0f);
}

// One active component asking for it is enough, whatever its priority.
bool LayoutUtility::IsIgnoringLayout(const Node& node) {
    for (const auto& component : node.Components()) {
        const auto* element = dynamic_cast<const ILayoutElement*>(component.get());
        if (element && element->IgnoreLayout() && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

bool LayoutUtility::HasLayoutElement(const Node& node) {
    for (const auto& component : node.Components()) {
        if (dynamic_cast<const ILayoutElement*>(component.get()) && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

bool LayoutUtility::HasLayoutController(const Node& node) {
    for (const auto& component : node.Components()) {
        if (dynamic_cast<const ILayoutController*>(component.get()) &&
            component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// Narrower than HasLayoutController: MarkLayoutForRebuild climbs only through groups, and accepts
// other controllers just on the node it was given.
bool LayoutUtility::HasLayoutGroup(const Node& node) {
    for (const auto& component : node.Components()) {
        if (dynamic_cast<const LayoutGroup*>(component.get()) && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// The size delta is what the node has beyond the span of its anchors. In a parent 400 wide with
// anchors at 0 and 0.5, a size of 300 gives 300 - 200 = 100. With equal anchors, or without a
// parent, the delta is the size itself.
void LayoutUtility::SetSizeAlongAxis(Node& node, int axis, float size) {
    const Node* parent = node.Parent();
    const float parentSize = parent ? parent->LocalRect().Size()[axis] : 0.0f;
    Vec2 sizeDelta = node.SizeDelta();
    sizeDelta[axis] = size - parentSize * (node.AnchorMax()[axis] - node.AnchorMin()[axis]);
    node.SetSizeDelta(sizeDelta);
}

}  // namespace orvia
