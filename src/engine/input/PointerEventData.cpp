/*
 * Turns a pointer's stored screen points into world points on request, and returns a reused
 * pointer to its starting state.
 */
#include "engine/input/PointerEventData.h"

#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/core/Node.h"

namespace orvia {

namespace {
// The main camera is looked up on every call, so callers need no camera of their own.
Vec2 ThroughMainCamera(Vec2 screenPoint) {
    const Camera* camera = Camera::Main();
    return camera ? camera->ScreenToWorld(screenPoint) : screenPoint;
}
}  // namespace

Vec2 PointerEventData::WorldPosition() const { return ThroughMainCamera(_position); }

Vec2 PointerEventData::PressWorldPosition() const { return ThroughMainCamera(_pressPosition); }

// Resets every field the class declares; a new field needs a line here too, or its value carries
// over into the next press.
void PointerEventData::Clear(int pointerId) {
    _pointerId = pointerId;
    _position = _delta = _pressPosition = _scrollDelta = Vec2(0.0f);
    _pointerEnter.Reset();
    _pointerPress.Reset();
    _rawPointerPress.Reset();
    _pointerDrag.Reset();
    _hovered.clear();  // keeps its capacity: pointers are reused from press to press
    _currentRaycast = {};
    _pressRaycast = {};
    _button = PointerButton::Left;
    _clickCount = 0;
    _clickTime = -1.0;
    _dragging = false;
    _eligibleForClick = false;
    _useDragThreshold = true;
    _used = false;
}

}  // namespace orvia
