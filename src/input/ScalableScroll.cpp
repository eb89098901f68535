#include "input/ScalableScroll.h"

#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "input/RectScaler.h"

#include <glm/geometric.hpp>

namespace orvia {

RectScaler* ScalableScroll::GetRectScaler() {
    if (!_rectScaler && GetNode()) {
        _rectScaler = GetNode()->GetComponent<RectScaler>();
    }
    return _rectScaler.Get();
}

void ScalableScroll::SetRectScaler(RectScaler* scaler) { _rectScaler = scaler; }

bool ScalableScroll::IsPinch() {
    const RectScaler* scaler = GetRectScaler();
    return scaler && scaler->IsPinch();
}

bool ScalableScroll::IsMoving() const {
    const Vec2 velocity = Velocity();
    return glm::dot(velocity, velocity) >= 1e-10f;
}

void ScalableScroll::Awake() {
    GetRectScaler();
    _refSize = GetNode()->Size();
}

void ScalableScroll::OnInitializePotentialDrag(PointerEventData& eventData) {
    _isGlideCaught = IsMoving();
    ScrollView::OnInitializePotentialDrag(eventData);
}

void ScalableScroll::OnBeginDrag(PointerEventData& eventData) {
    if (IsPinch()) {
        return;
    }
    ScrollView::OnBeginDrag(eventData);
}

void ScalableScroll::OnDrag(PointerEventData& eventData) {
    if (IsPinch()) {
        return;
    }
    ScrollView::OnDrag(eventData);
}

void ScalableScroll::OnEndDrag(PointerEventData& eventData) {
    if (!IsPinch()) {
        ScrollView::OnEndDrag(eventData);
        return;
    }
    // A drag that a pinch interrupted still has to end, or the scroll view would take no new
    // one; what the zoom moved meanwhile is no flick, so nothing glides on.
    ScrollView::OnEndDrag(eventData);
    StopMovement();
}

void ScalableScroll::OnScroll(PointerEventData& eventData) {
    if (IsPinch()) {
        return;
    }
    RectScaler* scaler = GetRectScaler();
    if (!scaler || !scaler->IsActiveAndEnabled()) {
        ScrollView::OnScroll(eventData);
        return;
    }
    // Over the picture the wheel zooms about the cursor; a sideways wheel (or a trackpad's
    // sideways swipe) still pans. Not while the picture is being dragged: the drag puts the
    // picture back under the cursor at its next step, which would undo the zoom's pivot.
    if (IsDragging()) {
        return;
    }
    const Vec2 notches = eventData.ScrollDelta();
    if (notches.y != 0.0f) {
        scaler->ZoomByWheel(notches.y, eventData.Position());
    }
    if (notches.x != 0.0f) {
        eventData.SetScrollDelta(Vec2(notches.x, 0.0f));
        ScrollView::OnScroll(eventData);
        eventData.SetScrollDelta(notches);
    }
}

}  // namespace orvia

namespace orvia {

void ScalableScroll::LateUpdate() {
    ScrollView::LateUpdate();
    // While the scaler takes the picture back to its default place, that place is its to decide:
    // the spring of an edge crossed on the way must leave no speed behind for the picture to
    // drift on with afterwards.
    if (const RectScaler* scaler = _rectScaler.Get(); scaler && scaler->IsResetting()) {
        StopMovement();
    }
}

}  // namespace orvia
