#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"

#include <array>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace orvia {

// Routes the frame's touches to the user interface. Once per frame, right after Input has
// settled the frame's touches, every finger is raycast against the scene: the persistent root
// (drawn above the scene: popups, blockers, the loading indicator) and then the scene root, later
// siblings and children first, as the renderer draws them. The topmost active, enabled
// raycast-target Graphic under the finger is the hit. Subtrees under a CanvasGroup that does not
// block raycasts are skipped, and so are RectMask subtrees where the point lies outside the mask.
// A CanvasGroup that is not interactable still catches the pointer (its graphics block what is
// below), but the Selectables inside it ignore presses; so does a non-interactable Selectable,
// which still takes the press and swallows the click. Any node with a raycast-target graphic
// (an Image with nothing else) is therefore an input blocker.
//
// Graphics with a touch target (Graphic::SetMinTouchSize) are hit anywhere in it. Where such
// targets overlap under the finger above the first plain hit, the graphic whose drawn rect lies
// nearest the finger wins (the upper one on a tie), so a tap between two small items finds the
// nearer one, and a tap on a drawn rect always finds what is drawn there. The plain hit below
// still wins when it is tappable itself (a press or click handler up from it) and the target
// does not lie on it: a neighbouring button keeps its taps, while a picture or a panel under a
// target gives them up.
//
// From the hit the pointer's events bubble to the first node up the tree that handles them (see
// the handler interfaces). A click is a press and a release on the same object without a drag in
// between; a drag starts once the pointer moved DragThreshold pixels from where it was pressed,
// takes the press away from the pressed object (it hears pointer up, and no click follows) and is
// delivered to the first drag handler up from the hit. Each finger is its own pointer, with its
// finger id as pointer id. The mouse is a finger only while its left button is down: it enters
// what it presses, as a finger does, and there is no hovering. The wheel goes to the scroll
// handler under the cursor.
//
// Static; main thread only.
class EventSystem {
public:
    // Stands for the mouse cursor where no button is down (IsPointerOverGameObject).
    static constexpr int CursorPointerId = -1;
    // Two presses on the same object closer than this make ClickCount 2.
    static constexpr double MultiClickInterval = 0.3;

    // Installs Input and routes every frame from then on. Calling it again does nothing.
    static void Install();
    static void Uninstall();
    static bool IsInstalled();
    // Forgets every pointer without telling anyone (tests, and after a scene reset).
    static void Reset();
    // Routes this frame's touches and wheel; Install calls it from Input::Updated.
    static void Process();

    // The distance a pointer must travel from its press before a drag begins, in pixels:
    // DragThresholdAt160Dpi scaled by Screen::Dpi.
    static float DragThreshold();
    static float DragThresholdAt160Dpi();
    static void SetDragThresholdAt160Dpi(float pixels);

    // The topmost raycast target under a screen point (an invalid result over nothing).
    static RaycastResult Raycast(Vec2 screenPoint);
    // Every raycast target whose drawn rect is under the point, topmost first. Clears `results`
    // first.
    static void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results);
    // Whether the pointer is over a raycast target: a finger that is down, or the cursor.
    static bool IsPointerOverGameObject(int pointerId = CursorPointerId);
    // The live data of a finger that is down, or nullptr.
    static const PointerEventData* FindPointer(int pointerId);

    // The first node from `start` up the tree with an active, enabled component implementing T.
    template <typename T>
    static Node* GetEventHandler(Node* start) {
        for (Node* node = start; node; node = node->Parent()) {
            if (HasHandler<T>(*node)) {
                return node;
            }
        }
        return nullptr;
    }

    // Calls `deliver(T&)` on every active, enabled component of `node` implementing T. Stops
    // early if a handler destroys the node. Returns whether any handler was found.
    template <typename T, typename Deliver>
    static bool Execute(Node* node, Deliver&& deliver) {
        if (!node) {
            return false;
        }
        const Handle<Node> alive(node);
        bool found = false;
        // By index: a handler may add components to its own node.
        for (std::size_t i = 0; alive && i < node->Components().size(); ++i) {
            Component* component = node->Components()[i].get();
            if (!component->IsActiveAndEnabled() || !Implements<T>(*component)) {
                continue;
            }
            if (T* handler = dynamic_cast<T*>(component)) {
                found = true;
                deliver(*handler);
            }
        }
        return found;
    }

    // Execute on the first handler up from `start`; returns the node that handled it, or
    // nullptr when there was none or the handler destroyed it.
    template <typename T, typename Deliver>
    static Node* ExecuteHierarchy(Node* start, Deliver&& deliver) {
        const Handle<Node> handler(GetEventHandler<T>(start));
        Execute<T>(handler.Get(), deliver);
        return handler.Get();
    }

    // Whether the component's class derives from T. Remembered per class, so that walking up a
    // deep tree for a handler costs a table lookup per component instead of a dynamic_cast.
    template <typename T>
    static bool Implements(const Component& component) {
        struct Entry {
            const std::type_info* type = nullptr;
            bool implements = false;
        };
        static std::array<Entry, 128> known;
        const std::type_info* type = &typeid(component);
        std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) % known.size();
        for (std::size_t probe = 0; probe < known.size(); ++probe, slot = (slot + 1) % known.size()) {
            Entry& entry = known[slot];
            if (entry.type == type) {
                return entry.implements;
            }
            if (!entry.type) {
                entry.type = type;
                entry.implements = dynamic_cast<const T*>(&component) != nullptr;
                return entry.implements;
            }
        }
        return dynamic_cast<const T*>(&component) != nullptr;
    }

private:
    template <typename T>
    static bool HasHandler(const Node& node) {
        if (!node.ActiveInHierarchy()) {
            return false;
        }
        for (const auto& component : node.Components()) {
            if (component->IsActiveAndEnabled() && Implements<T>(*component)) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace orvia
