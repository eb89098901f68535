#include "engine/layout/LayoutUtility.h"

#include "engine/layout/ILayoutController.h"
#include "engine/layout/ILayoutElement.h"
#include "engine/layout/LayoutGroup.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <typeinfo>

namespace orvia {

namespace {

// Remembers, per dynamic type, where the interface sits inside an object of that type. A
// component has one Component base, so for a given most-derived type the offset from it to the
// interface is the same in every object; only the first object of a type pays for the
// dynamic_cast. Direct-mapped: a collision just costs a dynamic_cast. Main thread only, like
// the layout.
template <typename Interface>
Interface* CachedCast(const Component& component) {
    constexpr std::ptrdiff_t NotCastable = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = NotCastable;
    };
    static std::array<Slot, 64> cache;
    auto* object = const_cast<Component*>(&component);
    const std::type_info* type = &typeid(*object);
    Slot& slot = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4) % cache.size()];
    if (slot.type != type) {
        auto* cast = dynamic_cast<Interface*>(object);
        slot.type = type;
        slot.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : NotCastable;
        return cast;
    }
    if (slot.offset == NotCastable) {
        return nullptr;
    }
    return reinterpret_cast<Interface*>(reinterpret_cast<char*>(object) + slot.offset);
}

// One value chosen among a node's elements: the highest priority with an opinion wins, and
// among equal priorities the largest value.
struct Choice {
    float value;
    int priority = INT_MIN;

    void Offer(float candidate, int candidatePriority) {
        // Below zero means the element has no opinion on this value.
        if (candidate < 0.0f || candidatePriority < priority) {
            return;
        }
        if (candidatePriority > priority) {
            value = candidate;
            priority = candidatePriority;
        } else if (candidate > value) {
            value = candidate;
        }
    }
};

}  // namespace

LayoutUtility::AxisSizes LayoutUtility::SizesAlongAxis(const Node& node, int axis, bool* ignoresLayout) {
    Choice min{0.0f};
    Choice preferred{0.0f};
    Choice flexible{0.0f};
    bool ignores = false;
    for (const auto& component : node.Components()) {
        const auto* element = AsLayoutElement(*component);
        if (!element || !component->IsActiveAndEnabled()) {
            continue;
        }
        const int priority = element->LayoutPriority();
        if (axis == 0) {
            min.Offer(element->MinWidth(), priority);
            preferred.Offer(element->PreferredWidth(), priority);
            flexible.Offer(element->FlexibleWidth(), priority);
        } else {
            min.Offer(element->MinHeight(), priority);
            preferred.Offer(element->PreferredHeight(), priority);
            flexible.Offer(element->FlexibleHeight(), priority);
        }
        if (ignoresLayout && element->IgnoreLayout()) {
            ignores = true;
        }
    }
    if (ignoresLayout) {
        *ignoresLayout = ignores;
    }
    return {min.value, std::max(min.value, preferred.value), flexible.value};
}

ILayoutElement* LayoutUtility::AsLayoutElement(const Component& component) {
    return CachedCast<ILayoutElement>(component);
}

ILayoutController* LayoutUtility::AsLayoutController(const Component& component) {
    return CachedCast<ILayoutController>(component);
}

LayoutGroup* LayoutUtility::AsLayoutGroup(const Component& component) {
    return CachedCast<LayoutGroup>(component);
}

float LayoutUtility::MinSize(const Node& node, int axis) { return SizesAlongAxis(node, axis).min; }

float LayoutUtility::PreferredSize(const Node& node, int axis) {
    return SizesAlongAxis(node, axis).preferred;
}

float LayoutUtility::FlexibleSize(const Node& node, int axis) {
    return SizesAlongAxis(node, axis).flexible;
}

bool LayoutUtility::IsIgnoringLayout(const Node& node) {
    for (const auto& component : node.Components()) {
        const auto* element = AsLayoutElement(*component);
        if (element && element->IgnoreLayout() && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

bool LayoutUtility::HasLayoutElement(const Node& node) {
    for (const auto& component : node.Components()) {
        if (AsLayoutElement(*component) && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

bool LayoutUtility::HasLayoutController(const Node& node) {
    for (const auto& component : node.Components()) {
        if (AsLayoutController(*component) &&
            component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

bool LayoutUtility::HasLayoutGroup(const Node& node) {
    for (const auto& component : node.Components()) {
        if (AsLayoutGroup(*component) && component->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

void LayoutUtility::SetSizeAlongAxis(Node& node, int axis, float size) {
    const Node* parent = node.Parent();
    const float parentSize = parent ? parent->LocalRect().Size()[axis] : 0.0f;
    Vec2 sizeDelta = node.SizeDelta();
    sizeDelta[axis] = size - parentSize * (node.AnchorMax()[axis] - node.AnchorMin()[axis]);
    node.SetSizeDelta(sizeDelta);
}

}  // namespace orvia
