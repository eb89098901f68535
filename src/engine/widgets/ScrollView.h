#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/input/IBeginDragHandler.h"
#include "engine/input/IDragHandler.h"
#include "engine/input/IEndDragHandler.h"
#include "engine/input/IInitializePotentialDragHandler.h"
#include "engine/input/IScrollHandler.h"

namespace orvia {

class Node;
class PointerEventData;

// What happens when the content is moved past its bounds.
enum class ScrollMovementType {
    Unrestricted,  // it may go anywhere
    Elastic,       // it stretches past the edge with growing resistance and springs back
    Clamped,       // it stops at the edge
};

// Lets the player move a content node inside a viewport by dragging it, with the wheel, and by
// the inertia a flick leaves behind. The content is usually a child of the viewport (the own
// node unless another is set) and larger than it; its bounds are the content's rect against the
// viewport's rect, both seen in the content's parent space. Dragging moves the content exactly
// with the finger; after release the velocity decays by DecelerationRate per second (inertia),
// and content beyond an edge springs back within about Elasticity seconds. Motion after the
// finger lifts is advanced in LateUpdate from Time::DeltaTime, so it is smooth at any frame rate.
//
// ValueChanged is raised at most once per frame, from LateUpdate, with the normalized position
// whenever the content or the bounds moved. Handlers may shift the content (recycling lists do):
// the shift is taken as the new resting point and does not count as velocity.
//
// Drag handling is virtual, so carousels and recycling lists can extend it; BeginDrag and EndDrag
// are raised from the base handlers. One pointer drags at a time. Main thread only.
class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Node* Content() const { return _content.Get(); }
    void SetContent(Node* content);
    // The visible window; the own node unless another was set.
    Node* Viewport() const;
    void SetViewport(Node* viewport) { _viewport = viewport; }

    bool IsHorizontal() const { return _horizontal; }
    void SetHorizontal(bool horizontal) { _horizontal = horizontal; }
    bool IsVertical() const { return _vertical; }
    void SetVertical(bool vertical) { _vertical = vertical; }
    ScrollMovementType MovementType() const { return _movementType; }
    void SetMovementType(ScrollMovementType type) { _movementType = type; }
    // Roughly the seconds an elastic spring-back takes.
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    bool HasInertia() const { return _inertia; }
    void SetInertia(bool inertia) { _inertia = inertia; }
    // The share of velocity left after one second of free movement.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    // World units the content moves per notch of the mouse wheel.
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float sensitivity) { _scrollSensitivity = sensitivity; }

    // World units per second, in the content's parent space.
    Vec2 Velocity() const { return _velocity; }
    void SetVelocity(Vec2 velocity) { _velocity = velocity; }
    void StopMovement() { _velocity = Vec2(0.0f); }
    bool IsDragging() const { return _dragging; }

    // 0 shows the content's left / bottom edge, 1 its right / top edge.
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);

    Event<Vec2> ValueChanged;
    Event<const PointerEventData&> BeginDrag;
    Event<const PointerEventData&> EndDrag;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    // The content's anchored position when the current drag began; a list that shifts its
    // content during a drag moves this by the same amount so the drag goes on smoothly.
    Vec2 ContentStartPosition() const { return _contentStartPosition; }
    void SetContentStartPosition(Vec2 position) { _contentStartPosition = position; }
    int DragPointerId() const { return _dragPointerId; }

    // Bounds in the content's parent space, as of the last UpdateBounds.
    const Rect& ViewBounds() const { return _viewBounds; }
    const Rect& ContentBounds() const { return _contentBounds; }
    void UpdateBounds();
    // How far the content must move to be back inside its bounds after moving by `delta`.
    Vec2 CalculateOffset(Vec2 delta) const;
    // Moves the content, leaving an axis that does not scroll as it is.
    virtual void SetContentAnchoredPosition(Vec2 position);
    // A screen point in the content's parent space; false without a camera or content.
    bool ScreenToContentParent(Vec2 screenPoint, Vec2& out) const;
    bool IsScrollActive() const;

    // The resistance of elastic content pulled `overStretching` past its edge.
    static float RubberDelta(float overStretching, float viewSize);

private:
    void ComputeBounds(Rect& view, Rect& content) const;
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(int axis, float value);
    void UpdatePrevData();

    Handle<Node> _content;
    Handle<Node> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    ScrollMovementType _movementType = ScrollMovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    float _scrollSensitivity = 40.0f;

    Vec2 _velocity{0.0f};
    bool _dragging = false;
    bool _scrolling = false;
    int _dragPointerId = 0;
    Vec2 _pointerStartLocalCursor{0.0f};
    Vec2 _contentStartPosition{0.0f};

    Rect _viewBounds;
    Rect _contentBounds;
    bool _hasPrevData = false;
    Vec2 _prevPosition{0.0f};
    Rect _prevViewBounds;
    Rect _prevContentBounds;
};

}  // namespace orvia
