/*
 * Moves a camera node by a decaying scroll velocity and keeps it inside limits derived from the
 * visible area. ComputeCameraBoundaries turns the outer boundaries into limits for the camera's
 * centre; Update damps the velocity, then UpdatePosition applies it, the spring and the clamp.
 * Move runs tweens on the same node and recomputes the limits as the zoom changes. UpdatePosition
 * relies on computed limits, so the first Update after Start does only that.
 */
#include "input/GesturesTouchCamera.h"

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "input/TouchInputController.h"

#include <algorithm>
#include <cmath>

namespace orvia {

Camera* GesturesTouchCamera::GetCamera() const { return GetNode() ? GetNode()->GetComponent<Camera>() : nullptr; }

void GesturesTouchCamera::Awake() {
    if (auto* touches = GetNode()->GetComponent<TouchInputController>()) {
        touches->OnFingerDown.Subscribe([this](Vec3 position) { OnFingerDown(position); });
        touches->OnDragStop.Subscribe([this](Vec3 position) { OnDragStop(position); });
        touches->OnPinchStop.Subscribe([this] { OnPinchStop(); });
        // Drag and pinch starts are left alone: gestures do not move or zoom this camera.
    }
}

void GesturesTouchCamera::Start() {
    _startTime = Time::RealTime();
    // The screen and the camera settle during the first frame: the boundaries follow one later.
    _boundariesPending = true;
}

void GesturesTouchCamera::OnDestroy() { StopMove(); }

Vec2 GesturesTouchCamera::RayOnPlane(Vec2 screenPoint) const {
    // A camera looking straight down the plane's normal always meets it.
    const Camera* camera = GetCamera();
    return camera ? camera->ScreenToWorld(screenPoint) : Vec2(0.0f);
}

// Measures how far the view reaches from the camera's centre and pulls the boundaries in by that
// much. With a right boundary of 1000, the camera at 0 and the visible right edge at 10, the
// centre may go up to 990.
void GesturesTouchCamera::ComputeCameraBoundaries() {
    const Vec2 screen = Screen::Size();
    const Vec2 center = GetNode()->LocalPosition();
    const Vec2 edges[] = {RayOnPlane({screen.x, screen.y * 0.5f}), RayOnPlane({0.0f, screen.y * 0.5f}),
                          RayOnPlane({screen.x * 0.5f, 0.0f}), RayOnPlane({screen.x * 0.5f, screen.y})};
    Vec2 low = edges[0];
    Vec2 high = edges[0];
    for (const Vec2& edge : edges) {
        low = glm::min(low, edge);
        high = glm::max(high, edge);
    }
    _cameraPositionMin = _boundaryMin + (center - low);
    _cameraPositionMax = _boundaryMax + (center - high);
    for (int axis = 0; axis < 2; ++axis) {
        // A view too large for the boundaries leaves too little room, or even min above max.
        // Boundaries 0 to 10 seen from 5 with a half-width of 8 give 8 to 2; with margin 1 this
        // becomes 4 to 6, so both soft limits in UpdatePosition meet at the middle, 5.
        if (_cameraPositionMax[axis] - _cameraPositionMin[axis] < 2.0f * _cameraOverdragMargin) {
            const float middle = (_cameraPositionMin[axis] + _cameraPositionMax[axis]) * 0.5f;
            _cameraPositionMin[axis] = middle - _cameraOverdragMargin;
            _cameraPositionMax[axis] = middle + _cameraOverdragMargin;
        }
    }
}

void GesturesTouchCamera::DampVelocity() {
    const float speed = glm::length(_cameraScrollVelocity);
    if (speed <= 0.0f) {
        return;
    }
    const float sinceStart = static_cast<float>(Time::RealTime() - _startTime);
    // High speed reads the start of the curve, near-rest its end. With the defaults, speed 120
    // reads time 0 and gets factor 1, so from 0.5 s after Start the step is 0.02 * 300 * 1 = 6 and
    // the speed falls to 114.
    const float curve = _autoScrollDampCurve.IsEmpty()
                            ? 1.0f
                            : _autoScrollDampCurve.Evaluate(1.0f - speed / _autoScrollVelocityMax);
    const float step =
        std::clamp(sinceStart * _dampFactorTimeMultiplier, 0.0f, 1.0f) * FixedDeltaTime * _autoScrollDamp * curve;
    // Stops exactly at zero; subtracting a larger step would reverse the direction.
    if (step >= speed) {
        _cameraScrollVelocity = Vec2(0.0f);
    } else {
        _cameraScrollVelocity -= _cameraScrollVelocity / speed * step;
    }
}

void GesturesTouchCamera::UpdatePosition(float deltaTime) {
    Node* node = GetNode();
    Vec2 position = node->LocalPosition() - _cameraScrollVelocity * deltaTime;
    if (!_isDragging && !_isPinching) {
        const Vec2 softMin = _cameraPositionMin + Vec2(_cameraOverdragMargin);
        const Vec2 softMax = _cameraPositionMax - Vec2(_cameraOverdragMargin);
        for (int axis = 0; axis < 2; ++axis) {
            float overshoot = 0.0f;
            if (position[axis] < softMin[axis]) {
                overshoot = softMin[axis] - position[axis];
            } else if (position[axis] > softMax[axis]) {
                overshoot = softMax[axis] - position[axis];
            }
            // Takes back a share of the overshoot: 1 unit past a soft limit, at 0.02 s and factor
            // 10, returns 0.2.
            position[axis] += overshoot * deltaTime * _dragBackSpringFactor;
        }
    }
    // The hard limits hold during a drag or pinch too, when the spring is off.
    position = glm::clamp(position, _cameraPositionMin, _cameraPositionMax);
    node->SetLocalPosition(position);
}

void GesturesTouchCamera::Update() {
    if (_boundariesPending) {
        _boundariesPending = false;
        ComputeCameraBoundaries();
        return;
    }
    DampVelocity();
    UpdatePosition(Time::DeltaTime());
    const Camera* camera = GetCamera();
    if (camera && !_isDragging && !_isPinching &&
        (camera->OrthographicSize() < _cameraZoomMin || camera->OrthographicSize() > _cameraZoomMax)) {
        ComputeCameraBoundaries();
    }
}

void GesturesTouchCamera::Move(Vec2 position, float zoom, float duration, std::function<void()> completion) {
    _isDragging = false;
    Camera* camera = GetCamera();
    Node* node = GetNode();
    if (!camera || !node) {
        return;
    }
    if (glm::distance(position, node->LocalPosition()) < 0.3f && std::abs(zoom - camera->OrthographicSize()) < 0.1f) {
        duration = 0.1f;
    }
    // An earlier flight has to end first, or two sets of tweens would write the same position and
    // size.
    StopMove();
    // The tween callbacks capture handles and test them on each call, so they do not depend on the
    // camera or this component outliving the flight.
    const Handle<GesturesTouchCamera> self(this);
    const Handle<Camera> lens(camera);
    _moveTweener = Sequence::Create();
    _moveTweener
        .Append(Tweens::To([lens] { return lens ? lens->OrthographicSize() : 0.0f; },
                           [lens, self](float size) {
                               if (Camera* c = lens.Get()) {
                                   c->SetOrthographicSize(size);
                               }
                               if (GesturesTouchCamera* me = self.Get()) {
                                   // A new size changes how much is visible, so the limits
                                   // UpdatePosition clamps to must follow during the flight.
                                   me->ComputeCameraBoundaries();
                               }
                           },
                           zoom, duration)
                    .SetEase(Ease::InSine))
        .Join(Tweens::To([self] { return self ? self->GetNode()->LocalPosition() : Vec2(0.0f); },
                         [self](Vec2 at) {
                             if (GesturesTouchCamera* me = self.Get()) {
                                 me->GetNode()->SetLocalPosition(at);
                             }
                         },
                         position, duration)
                  .SetEase(Ease::InOutQuad))
        .AppendCallback([completion] {
            if (completion) {
                completion();
            }
        })
        .SetLink(node);
}

void GesturesTouchCamera::StopMove() {
    if (_moveTweener.IsActive()) {
        _moveTweener.Kill();
    }
    _moveTweener = Sequence();
}

float GesturesTouchCamera::CalculateOrtographicSize(Vec2 size) const {
    const Vec2 screen = Screen::Size();
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    // Orthographic size is half the visible height, so the width is first converted to the height
    // it needs. On a 1000 by 2000 screen, 6 by 8 gives max(6 / 0.5, 8) * 0.5 = 6.
    return std::max(size.x / aspect, size.y) * 0.5f;
}

void GesturesTouchCamera::Init(Rect bounds) {
    GetNode()->SetLocalPosition(bounds.Center());
    // Widened by the same margin that UpdatePosition takes off for its soft limits, so the spring
    // pulls the camera back to where only `bounds` is visible, if the view fits in it.
    _boundaryMax = Vec2(bounds.x + bounds.width, bounds.y + bounds.height) + Vec2(_cameraOverdragMargin);
    _boundaryMin = Vec2(bounds.x, bounds.y) - Vec2(_cameraOverdragMargin);
    ComputeCameraBoundaries();
}

// A touch halts any remaining glide.
void GesturesTouchCamera::OnFingerDown(Vec3) { _cameraScrollVelocity = Vec2(0.0f); }

void GesturesTouchCamera::OnDragStop(Vec3) { _isDragging = false; }

void GesturesTouchCamera::OnPinchStop() {
    _isPinching = false;
    _dragCameraMoveVector.clear();
}

}  // namespace orvia
