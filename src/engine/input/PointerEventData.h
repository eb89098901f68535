#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Graphic.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <vector>

namespace orvia {

enum class PointerButton {
    Left,  // every finger, and the left mouse button
    Right,
    Middle,
};

// What a raycast found under a screen point: the topmost raycast-target graphic and its node.
// Held through checked handles, so a result kept across frames reads as empty once its object
// is gone.
struct RaycastResult {
    Handle<Node> node;
    Handle<Graphic> graphic;
    Vec2 screenPosition{0.0f};
    Vec2 worldPosition{0.0f};

    bool IsValid() const { return node.IsAlive(); }
};

// Everything the event system knows about one pointer (a finger, or the mouse standing for
// one) while it is down, handed to every handler the pointer reaches. The event system owns
// one per finger from press to release and rewrites it each frame; handlers may read it and
// mark it used, but should not keep the reference past the call (keep the pointer id, or
// Handles of the nodes, instead). The objects it names are checked handles: a node destroyed
// while pressed reads as nullptr. Main thread only.
class PointerEventData {
public:
    explicit PointerEventData(int pointerId = -1) : _pointerId(pointerId) {}

    int PointerId() const { return _pointerId; }
    void SetPointerId(int id) { _pointerId = id; }

    // Screen pixels, top-left origin.
    Vec2 Position() const { return _position; }
    void SetPosition(Vec2 position) { _position = position; }
    // Movement since the previous frame, screen pixels (y down, as screen points go).
    Vec2 Delta() const { return _delta; }
    void SetDelta(Vec2 delta) { _delta = delta; }
    Vec2 PressPosition() const { return _pressPosition; }
    void SetPressPosition(Vec2 position) { _pressPosition = position; }
    // The wheel's turn for scroll events, notches (y > 0 away from the player).
    Vec2 ScrollDelta() const { return _scrollDelta; }
    void SetScrollDelta(Vec2 delta) { _scrollDelta = delta; }
    bool IsScrolling() const { return _scrollDelta != Vec2(0.0f); }
    // Position seen through the main camera (the screen point itself when there is no camera).
    Vec2 WorldPosition() const;
    Vec2 PressWorldPosition() const;

    // The node the pointer is over now (the deepest one that got pointer enter).
    Node* PointerEnter() const { return _pointerEnter.Get(); }
    void SetPointerEnter(Node* node) { _pointerEnter = node; }
    // The node that took the press (its down handler, or the click handler when none), until
    // release or until a drag takes over.
    Node* PointerPress() const { return _pointerPress.Get(); }
    void SetPointerPress(Node* node) { _pointerPress = node; }
    // The node the raycast hit at press time, whether or not it handles anything.
    Node* RawPointerPress() const { return _rawPointerPress.Get(); }
    void SetRawPointerPress(Node* node) { _rawPointerPress = node; }
    // The node that handles the drag of this press (the first drag handler up from the press).
    Node* PointerDrag() const { return _pointerDrag.Get(); }
    void SetPointerDrag(Node* node) { _pointerDrag = node; }
    // Every node the pointer is inside, deepest first.
    const std::vector<Handle<Node>>& Hovered() const { return _hovered; }
    std::vector<Handle<Node>>& Hovered() { return _hovered; }

    const RaycastResult& PointerCurrentRaycast() const { return _currentRaycast; }
    void SetPointerCurrentRaycast(const RaycastResult& result) { _currentRaycast = result; }
    const RaycastResult& PointerPressRaycast() const { return _pressRaycast; }
    void SetPointerPressRaycast(const RaycastResult& result) { _pressRaycast = result; }

    PointerButton Button() const { return _button; }
    void SetButton(PointerButton button) { _button = button; }
    // 1 for a single click, 2 for the second of two quick presses on the same object, ...
    int ClickCount() const { return _clickCount; }
    void SetClickCount(int count) { _clickCount = count; }
    // Real time of the last press, seconds (Time::RealTime).
    double ClickTime() const { return _clickTime; }
    void SetClickTime(double time) { _clickTime = time; }

    bool IsDragging() const { return _dragging; }
    void SetDragging(bool dragging) { _dragging = dragging; }
    // Release on the pressed object will click: no drag has started since the press.
    bool IsEligibleForClick() const { return _eligibleForClick; }
    void SetEligibleForClick(bool eligible) { _eligibleForClick = eligible; }
    // A drag handler may clear it in OnInitializePotentialDrag to start dragging at the first
    // movement instead of after the threshold.
    bool UseDragThreshold() const { return _useDragThreshold; }
    void SetUseDragThreshold(bool use) { _useDragThreshold = use; }
    bool IsPointerMoving() const { return _delta != Vec2(0.0f); }

    // A handler that consumed the event says so; cleared before each delivery.
    bool IsUsed() const { return _used; }
    void Use() { _used = true; }
    void SetUsed(bool used) { _used = used; }

    // Back to a fresh pointer with the given id (the event system reuses these objects).
    void Clear(int pointerId);

private:
    int _pointerId;
    Vec2 _position{0.0f};
    Vec2 _delta{0.0f};
    Vec2 _pressPosition{0.0f};
    Vec2 _scrollDelta{0.0f};
    Handle<Node> _pointerEnter;
    Handle<Node> _pointerPress;
    Handle<Node> _rawPointerPress;
    Handle<Node> _pointerDrag;
    std::vector<Handle<Node>> _hovered;
    RaycastResult _currentRaycast;
    RaycastResult _pressRaycast;
    PointerButton _button = PointerButton::Left;
    int _clickCount = 0;
    double _clickTime = -1.0;
    bool _dragging = false;
    bool _eligibleForClick = false;
    bool _useDragThreshold = true;
    bool _used = false;
};

}  // namespace orvia
