/*
 * Scrolls a content node behind a viewport by drag, wheel, inertia and elastic spring-back, by
 * moving the content's anchored position. Both rects are measured in the space of the content's
 * parent, so a gap between them can be added to that position. CalculateOffset reads the cached
 * bounds, so UpdateBounds must run before it. The pointer handlers follow one drag at a time;
 * LateUpdate moves the content when no drag holds it, measures velocity while one does, and raises
 * ValueChanged when the bounds or position differ from those last stored.
 */
#include "engine/widgets/ScrollView.h"

#include "engine/render/Camera.h"
#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "engine/core/Time.h"

#include <cmath>
#include <limits>

namespace orvia {

namespace {

// Critically damped spring towards `target` (Game Programming Gems 4, 1.10), the motion an
// elastic edge springs back with. `velocity` carries over between frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: for x = 0.5 it gives about 0.606, as the exact
    // value does.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

Rect BoundsOfCorners(const Vec2 corners[4], const Mat3& toSpace) {
    // Starting from the opposite extremes lets the first corner replace both. All four corners are
    // needed because a rotated node's box can be set by any of them.
    Vec2 min(std::numeric_limits<float>::max());
    Vec2 max(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = TransformPoint(toSpace, corners[i]);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return Rect::MinMax(min, max);
}

}  // namespace

void ScrollView::SetContent(Node* content) {
    _content = content;
    // The drag's start position and the velocity belong to the old content, so both are dropped.
    // EndDrag is not raised, and the rest of that gesture is ignored. Clearing _hasPrevData makes
    // the next LateUpdate take the new content as its baseline, so the swap alone raises no
    // ValueChanged.
    _velocity = Vec2(0.0f);
    _dragging = false;
    _hasPrevData = false;
}

Node* ScrollView::Viewport() const {
    if (Node* viewport = _viewport.Get()) {
        return viewport;
    }
    return GetNode();
}

// OnBeginDrag, OnDrag and OnScroll dereference _content on the strength of this test.
bool ScrollView::IsScrollActive() const { return IsActiveAndEnabled() && _content; }

// --- Bounds -----------------------------------------------------------------------------

void ScrollView::ComputeBounds(Rect& view, Rect& content) const {
    const Node* contentNode = _content.Get();
    const Node* viewport = Viewport();
    if (!contentNode || !viewport) {
        view = content = Rect{};
        return;
    }
    const Node* parent = contentNode->Parent();
    // Content without a parent is measured in world space.
    const Mat3 toParent = parent ? parent->WorldToLocal() : Mat3(1.0f);
    Vec2 corners[4];
    viewport->WorldCorners(corners);
    view = BoundsOfCorners(corners, toParent);
    contentNode->WorldCorners(corners);
    content = BoundsOfCorners(corners, toParent);

    // Content smaller than the view rests against the side its pivot names: widen its bounds to
    // the view's size, keeping that side in place.
    Vec2 size = content.Size();
    Vec2 center = content.Center();
    const Vec2 excess = view.Size() - size;
    const Vec2 pivot = contentNode->Pivot();
    // With a view from 0 to 100, content from 0 to 60 and pivot 0, the excess is 40 and the centre
    // moves from 30 to 50: the bounds become 0 to 100 and the left side stays put.
    if (excess.x > 0.0f) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.width;
    }
    if (excess.y > 0.0f) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.height;
    }
    content = Rect{center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

void ScrollView::UpdateBounds() { ComputeBounds(_viewBounds, _contentBounds); }

// Returns the correction that brings the content back over the view after a move by `delta`, zero
// where none is needed. With the view at 0 to 100 and content at 0 to 300, a move of 20 leaves a
// gap on the left and gives -20; a move of -220 puts the right edge at 80 and gives 20.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0.0f);
    if (_movementType == ScrollMovementType::Unrestricted) {
        return offset;
    }
    Vec2 min = _contentBounds.Min();
    Vec2 max = _contentBounds.Max();
    if (_horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = _viewBounds.Max().x - max.x;
        const float minOffset = _viewBounds.Min().x - min.x;
        // The small tolerance keeps rounding errors from counting as overstretch, which would keep
        // the spring in LateUpdate running.
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (_vertical) {
        min.y += delta.y;
        max.y += delta.y;
        const float maxOffset = _viewBounds.Max().y - max.y;
        const float minOffset = _viewBounds.Min().y - min.y;
        if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        } else if (minOffset < -0.001f) {
            offset.y = minOffset;
        }
    }
    return offset;
}

float ScrollView::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    // The visible stretch grows ever more slowly and approaches the view's size: with a view of
    // 100, pulling 100 past the edge shows about 35.5. The sign follows the pull.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}

void ScrollView::SetContentAnchoredPosition(Vec2 position) {
    Node* content = _content.Get();
    if (!content) {
        return;
    }
    const Vec2 current = content->AnchoredPosition();
    // An axis that does not scroll keeps its current value, whatever the caller computed for it.
    if (!_horizontal) {
        position.x = current.x;
    }
    if (!_vertical) {
        position.y = current.y;
    }
    if (position != current) {
        content->SetAnchoredPosition(position);
        // The cached bounds must follow the move, since later offsets and the change test in
        // LateUpdate read them.
        UpdateBounds();
    }
}

bool ScrollView::ScreenToContentParent(Vec2 screenPoint, Vec2& out) const {
    const Node* content = _content.Get();
    const Camera* camera = Camera::Main();
    if (!content || !camera) {
        return false;
    }
    const Vec2 world = camera->ScreenToWorld(screenPoint);
    // The parent's space does not move with the content, so cursor differences stay valid while a
    // drag shifts it.
    out = content->Parent() ? content->Parent()->WorldToLocalPoint(world) : world;
    return true;
}

// --- Normalized position ----------------------------------------------------------------

float ScrollView::NormalizedAlong(int axis) const {
    Rect view;
    Rect content;
    ComputeBounds(view, content);
    const float contentSize = content.Size()[axis];
    const float viewSize = view.Size()[axis];
    // With nothing to scroll the division below would be by zero or nearly so, and the answer is
    // one end or the other.
    if (contentSize - viewSize <= 0.0001f) {
        return view.Min()[axis] > content.Min()[axis] ? 1.0f : 0.0f;
    }
    // The share of the hidden length that lies before the view's lower edge: view 0 to 100 and
    // content -50 to 250 give 50 / 200 = 0.25. It is not clamped, so overstretched content reads
    // below 0 or above 1.
    return (view.Min()[axis] - content.Min()[axis]) / (contentSize - viewSize);
}

void ScrollView::SetNormalizedAlong(int axis, float value) {
    Node* content = _content.Get();
    if (!content) {
        return;
    }
    UpdateBounds();
    const float hidden = _contentBounds.Size()[axis] - _viewBounds.Size()[axis];
    // The inverse of NormalizedAlong: 0.25 of 200 hidden units puts the content's lower edge 50
    // before the view's.
    const float wantedMin = _viewBounds.Min()[axis] - value * hidden;
    Vec2 anchored = content->AnchoredPosition();
    const float target = anchored[axis] + wantedMin - _contentBounds.Min()[axis];
    if (std::abs(anchored[axis] - target) > 0.01f) {
        anchored[axis] = target;
        // Set directly, not through SetContentAnchoredPosition, so this also works on an axis
        // whose scrolling is switched off.
        content->SetAnchoredPosition(anchored);
        _velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

Vec2 ScrollView::NormalizedPosition() const { return {NormalizedAlong(0), NormalizedAlong(1)}; }

void ScrollView::SetNormalizedPosition(Vec2 position) {
    SetNormalizedAlong(0, position.x);
    SetNormalizedAlong(1, position.y);
}

float ScrollView::HorizontalNormalizedPosition() const { return NormalizedAlong(0); }
void ScrollView::SetHorizontalNormalizedPosition(float position) { SetNormalizedAlong(0, position); }
float ScrollView::VerticalNormalizedPosition() const { return NormalizedAlong(1); }
void ScrollView::SetVerticalNormalizedPosition(float position) { SetNormalizedAlong(1, position); }

// --- Pointer handling -------------------------------------------------------------------

void ScrollView::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left) {
        return;
    }
    // A finger landing on moving content catches it.
    _velocity = Vec2(0.0f);
}

void ScrollView::OnBeginDrag(PointerEventData& eventData) {
    // A second finger cannot take over a running drag; OnDrag and OnEndDrag accept only the
    // pointer stored here.
    if (eventData.Button() != PointerButton::Left || !IsScrollActive() || _dragging) {
        return;
    }
    UpdateBounds();
    // From where the finger is now, not where it was pressed: the content must not jump by the
    // drag threshold.
    if (!ScreenToContentParent(eventData.Position(), _pointerStartLocalCursor)) {
        return;
    }
    // OnDrag works from this fixed start instead of adding up steps, so the elastic resistance
    // does not compound. All state is set before BeginDrag is raised, so a handler that calls
    // SetContent cancels the drag.
    _contentStartPosition = _content->AnchoredPosition();
    _dragging = true;
    _dragPointerId = eventData.PointerId();
    BeginDrag.Invoke(eventData);
}

void ScrollView::OnDrag(PointerEventData& eventData) {
    if (!_dragging || eventData.PointerId() != _dragPointerId || !IsScrollActive()) {
        return;
    }
    Vec2 cursor;
    if (!ScreenToContentParent(eventData.Position(), cursor)) {
        return;
    }
    UpdateBounds();
    Vec2 position = _contentStartPosition + (cursor - _pointerStartLocalCursor);
    // The cached bounds describe the content where it is now, so the offset is asked for the step
    // from there to the wanted position.
    const Vec2 offset = CalculateOffset(position - _content->AnchoredPosition());
    position += offset;
    if (_movementType == ScrollMovementType::Elastic) {
        // Adding the offset has put the content on the edge; subtracting the damped part lets it
        // out again by less than the finger moved. An offset of -100 in a view of 100 ends about
        // 35.5 past the edge.
        if (offset.x != 0.0f) {
            position.x -= RubberDelta(offset.x, _viewBounds.width);
        }
        if (offset.y != 0.0f) {
            position.y -= RubberDelta(offset.y, _viewBounds.height);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData& eventData) {
    // Does not ask whether scrolling is active, so a drag still ends after its content is gone.
    // The velocity is kept for LateUpdate to coast on.
    if (!_dragging || eventData.PointerId() != _dragPointerId) {
        return;
    }
    _dragging = false;
    EndDrag.Invoke(eventData);
}

void ScrollView::OnScroll(PointerEventData& eventData) {
    if (!IsScrollActive()) {
        return;
    }
    UpdateBounds();
    // Wheel away from the player shows what is above (content moves down); to the right shows
    // what is right (content moves left).
    Vec2 delta = -eventData.ScrollDelta();
    // A view that scrolls one way takes the larger of the two wheel axes, so an ordinary wheel
    // moves a horizontal list too: (0, 3) becomes (3, 0).
    if (_vertical && !_horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) {
            delta.y = delta.x;
        }
        delta.x = 0.0f;
    }
    if (_horizontal && !_vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) {
            delta.x = delta.y;
        }
        delta.y = 0.0f;
    }
    if (_dragging) {
        return;
    }
    Vec2 position = _content->AnchoredPosition() + delta * _scrollSensitivity;
    // Only Clamped stops at the edge at once; Elastic may pass it and is pulled back by
    // LateUpdate.
    if (_movementType == ScrollMovementType::Clamped) {
        position += CalculateOffset(position - _content->AnchoredPosition());
    }
    SetContentAnchoredPosition(position);
    _scrolling = true;
}

// --- Frame ------------------------------------------------------------------------------

void ScrollView::OnEnable() { _hasPrevData = false; }

void ScrollView::OnDisable() {
    // Drops the drag and all motion so nothing resumes on enabling again; EndDrag is not raised.
    _dragging = false;
    _scrolling = false;
    _velocity = Vec2(0.0f);
}

void ScrollView::LateUpdate() {
    Node* content = _content.Get();
    if (!content) {
        return;
    }
    UpdateBounds();
    // The first pass after enabling or a content change has nothing to compare with, so the
    // current state becomes the baseline.
    if (!_hasPrevData) {
        UpdatePrevData();
    }
    const float deltaTime = Time::DeltaTime();
    const Vec2 offset = CalculateOffset(Vec2(0.0f));
    // A zero time step skips the motion and the division by it, but changes are still reported
    // below.
    if (deltaTime > 0.0f) {
        if (!_dragging && (offset != Vec2(0.0f) || _velocity != Vec2(0.0f))) {
            Vec2 position = content->AnchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // Chosen per axis: an overstretched axis springs back, starting from its current
                // velocity, while the other may go on coasting.
                if (_movementType == ScrollMovementType::Elastic && offset[axis] != 0.0f) {
                    float speed = _velocity[axis];
                    // The wheel moves in steps; springing back from one gently looks less jerky.
                    const float smoothTime = _scrolling ? _elasticity * 3.0f : _elasticity;
                    position[axis] =
                        SmoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime, deltaTime);
                    if (std::abs(speed) < 1.0f) {
                        speed = 0.0f;
                    }
                    _velocity[axis] = speed;
                } else if (_inertia) {
                    // Raising the rate to the elapsed time makes the slowdown independent of frame
                    // rate: a rate of 0.25 leaves half the speed after half a second. Speeds under
                    // 1 unit per second become zero so the content comes to rest.
                    _velocity[axis] *= std::pow(_decelerationRate, deltaTime);
                    if (std::abs(_velocity[axis]) < 1.0f) {
                        _velocity[axis] = 0.0f;
                    }
                    position[axis] += _velocity[axis] * deltaTime;
                } else {
                    _velocity[axis] = 0.0f;
                }
            }
            if (_movementType == ScrollMovementType::Clamped) {
                position += CalculateOffset(position - content->AnchoredPosition());
            }
            SetContentAnchoredPosition(position);
        }
        if (_dragging && _inertia) {
            const Vec2 newVelocity = (content->AnchoredPosition() - _prevPosition) / deltaTime;
            // Blends towards the measured speed, by 20% for a 0.02 second frame, so one uneven
            // frame does not decide the fling. The cap stops frames longer than 0.1 seconds from
            // overshooting it.
            _velocity += (newVelocity - _velocity) * std::min(1.0f, deltaTime * 10.0f);
        }
    }
    // Comparing with the stored state gathers drags, wheel steps, setter calls and resizes into
    // one event per pass.
    if (_viewBounds != _prevViewBounds || _contentBounds != _prevContentBounds ||
        content->AnchoredPosition() != _prevPosition) {
        ValueChanged.Invoke(NormalizedPosition());
        // After the handlers: a list that shifted its content during the event starts from there.
        if (_content) {
            // Reached only if the handlers left some content in place; storing the state now keeps
            // their own changes from raising the event again next time.
            UpdateBounds();
            UpdatePrevData();
        }
    }
    // The softer spring lasts only for the pass that follows a wheel step.
    _scrolling = false;
}

void ScrollView::UpdatePrevData() {
    if (Node* content = _content.Get()) {
        _prevPosition = content->AnchoredPosition();
    }
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
    _hasPrevData = true;
}

}  // namespace orvia
