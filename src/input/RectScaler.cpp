/*
 * Turns pinch events, wheel notches and trackpad gestures into scale steps about a world pivot. A
 * pinch sample moves the zoom at once in PinchStep, while desktop input only stores a target and a
 * screen point for LateUpdate to glide towards; DoReset drives the same SetScaleFrom from a tween.
 * _scale is the current zoom and _appliedScale the one the content was last brought to, and their
 * quotient is what each step multiplies the content by. LateUpdate settles who owns the zoom first
 * (popup, pinch, reset, desktop), then springs back, then reads the target's position.
 */
#include "input/RectScaler.h"

#include "engine/render/Camera.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "input/TouchInputController.h"
#include "input/TouchWrapper.h"
#include "level/GameView.h"
#include "level/TouchArea.h"
#include "tasks/DelayCall.h"
#include "ui/PopupManager.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

// The tolerance is relative above 1 and absolute below it: around 2 a difference of 2e-6 still
// counts as equal.
bool IsApproximately(float a, float b) {
    return std::abs(a - b) <= 1e-6f * std::max({1.0f, std::abs(a), std::abs(b)});
}

// A touch screen reports its two-finger pinch as touches (the recognizer's business) and, through
// SDL, as a multi-finger gesture as well; only a trackpad's gesture comes without touches.
bool HasScreenTouches() {
    for (const Touch& touch : Input::Touches()) {
        if (touch.type == TouchType::Direct) {
            return true;
        }
    }
    return false;
}

// Null on either side gives false, so a raycast that hits nothing counts as outside.
bool IsUnder(const Node* node, const Node* ancestor) {
    return node && ancestor && (node == ancestor || node->IsChildOf(ancestor));
}

}  // namespace

void RectScaler::SetRootContainer(Node* node) { _rootContainer = node; }
void RectScaler::SetZoomContainer(Node* node) { _zoomContainer = node; }
void RectScaler::SetTarget(Node* node) { _target = node; }
void RectScaler::SetGameView(orvia::GameView* view) { _gameView = view; }

// Leaves _appliedScale alone: after SetScale(1.5) on content applied at 1, a step to 1.8 scales
// the content by 1.8, not by 1.2.
void RectScaler::SetScale(float scale) {
    _scale = scale;
    ScaleChange.Invoke(scale);
}

void RectScaler::SetPosition(Vec2 position) {
    _position = position;
    if (Node* target = _target.Get()) {
        target->SetLocalPosition(position);
    }
}

orvia::TouchInputController* RectScaler::TouchInputController() {
    if (!_touchInputController && GetNode()) {
        _touchInputController = GetNode()->GetComponent<orvia::TouchInputController>();
    }
    return _touchInputController.Get();
}

// The recognizer may not be found yet; LateUpdate then tries again each frame.
void RectScaler::Start() { Subscribe(); }

void RectScaler::OnDestroy() { Unsubscribe(); }

void RectScaler::Subscribe() {
    // A second subscription would handle each pinch event twice and overwrite the ids needed to
    // remove the first.
    if (_subscribed) {
        return;
    }
    orvia::TouchInputController* recognizer = TouchInputController();
    if (!recognizer) {
        return;
    }
    // The handlers capture a bare this, so OnDestroy has to remove them while the recognizer
    // lives.
    _pinchStartSubscription =
        recognizer->OnPinchStart.Subscribe([this](Vec3 center, float distance) { OnPinchStart(center, distance); });
    _pinchUpdateSubscription =
        recognizer->OnPinchUpdateExtended.Subscribe([this](const PinchUpdateData& data) { OnPinchUpdate(data); });
    _subscribed = true;
}

void RectScaler::Unsubscribe() {
    if (!_subscribed) {
        return;
    }
    if (orvia::TouchInputController* recognizer = _touchInputController.Get()) {
        recognizer->OnPinchStart.Unsubscribe(_pinchStartSubscription);
        recognizer->OnPinchUpdateExtended.Unsubscribe(_pinchUpdateSubscription);
    }
    _pinchStartSubscription = _pinchUpdateSubscription = 0;
    _subscribed = false;
}

// --- Pinch ------------------------------------------------------------------------------------

void RectScaler::OnPinchStart(Vec3 center, float distance) {
    _isPinch = true;
    // A glide left pending would resume towards its old target once the pinch ends.
    _isDesktopZooming = false;
    _pinchCenterTarget = _pinchCenterCurrent = center;
    // Current equals target and start, so the first step has a ratio of 1 and the picture does not
    // jump.
    _pinchDistanceTarget = _pinchDistanceCurrent = _pinchDistanceStart = distance;
    _pinchStartSize = _scale;
}

void RectScaler::OnPinchUpdate(const PinchUpdateData& data) {
    if (data.PinchDistance < MinPinchDistance) {
        return;
    }
    _pinchCenterTarget = data.PinchCenter;
    _pinchDistanceTarget = data.PinchDistance;
    PinchStep();
}

void RectScaler::PinchStep() {
    // A popup or DoReset can end the pinch while the fingers still send samples; those do nothing
    // until the next OnPinchStart.
    if (!_isPinch) {
        return;
    }
    // At rate 15 and 60 frames a second each step closes a quarter of the gap. The upper clamp
    // keeps a long frame from overshooting the target.
    const float k = std::clamp(Time::DeltaTime() * _cameraFollowFactor, 0.0f, 1.0f);
    _pinchDistanceCurrent += (_pinchDistanceTarget - _pinchDistanceCurrent) * k;
    _pinchCenterCurrent += (_pinchCenterTarget - _pinchCenterCurrent) * k;
    // A start distance of zero would make every ratio infinite; the recognizer never reports
    // one below the sample threshold, but a hand-made event might.
    const float start = std::max(_pinchDistanceStart, 0.0001f);
    // With start 0.2 and current 0.3, sensitivity 1 gives 1.5 and sensitivity 2 gives 2. The floor
    // keeps the ratio positive when a high sensitivity would push the distance below zero.
    const float ratio =
        std::max(start + (_pinchDistanceCurrent - start) * _customZoomSensitivity, 0.0001f) / start;
    // Measured from the scale at the pinch's start, not from the last step, so smoothing errors do
    // not add up: 1.5 times 1.5 is 2.25, clamped to 2 by default.
    const float newScale = std::clamp(_pinchStartSize * ratio, _zoomMin, _zoomMax);
    const Camera* camera = Camera::Main();
    if (!camera) {
        return;
    }
    SetScaleFrom(newScale, camera->ScreenToWorld(Vec2(_pinchCenterCurrent)));
}

// --- Frame ------------------------------------------------------------------------------------

void RectScaler::LateUpdate() {
    Subscribe();
    if (PopupManager::TopPopup()) {
        // A popup over the picture ends the pinch; the picture waits as it is.
        _isPinch = false;
        _isDesktopZooming = false;
        return;
    }
    // Lifting one of two fingers is not enough; the flag holds until the screen is empty.
    if (_isPinch && TouchWrapper::TouchCount() == 0) {
        _isPinch = false;
    }
    if (!_isPinch && !_resetTween.IsActive()) {
        ReadTrackpadPinch();
        DesktopZoomStep();
    }
    SpringBack();
    if (Node* target = _target.Get()) {
        // The target may have been moved by others since the last step, so its own transform is
        // the one to believe.
        _position = target->LocalPosition();
    }
}

// Pinch and desktop zoom clamp their scales, so this matters after SetScale or a change of limits.
// At scale 2.4, limit 2 and rate 10, a 60 Hz frame removes a sixth of the 0.4 excess, giving about
// 2.33.
void RectScaler::SpringBack() {
    if (_isPinch) {
        return;
    }
    float limit = 0.0f;
    if (_scale > _zoomMax) {
        limit = _zoomMax;
    } else if (_scale < _zoomMin) {
        limit = _zoomMin;
    } else {
        return;
    }
    const float over = _scale - limit;
    if (std::abs(over) < 1e-4f) {
        // Close enough: land on the limit itself rather than creep towards it forever.
        LandOn(limit);
        return;
    }
    const float newScale = _scale - over * std::clamp(_scaleBackSpringFactor * Time::DeltaTime(), 0.0f, 1.0f);
    const Node* target = _target.Get();
    if (!target) {
        return;
    }
    Vec2 pivot = target->WorldPosition();
    if (newScale > 1.0f) {
        pivot = -pivot;
    }
    SetScaleFrom(newScale, pivot);
}

void RectScaler::LandOn(float scale) {
    // Compared exactly, because SetScaleFrom skips nearly equal scales and could leave a reset a
    // hair away from 1.
    if (_scale == scale) {
        return;
    }
    if (orvia::GameView* view = _gameView.Get()) {
        view->SetScale(scale);
    }
    _appliedScale = scale;
    SetScale(scale);
}

void RectScaler::SetScaleFrom(float newScale, Vec2 pivot) {
    // The pivot is dropped too, so two fingers moving in parallel at a constant distance do not
    // pan the picture.
    if (IsApproximately(newScale, _scale)) {
        return;
    }
    if (orvia::GameView* view = _gameView.Get()) {
        view->SetScale(newScale);
    }
    // ScaleChange is raised here, before the target's transform changes, so its subscribers still
    // see the content at the old size and place.
    SetScale(newScale);
    if (Node* zoom = _zoomContainer.Get()) {
        zoom->SetWorldPosition(pivot);
        zoom->SetLocalScale(newScale);
    }
    // The content grows about the pivot by the ratio between the new scale and the one the
    // previous step left, as if it were scaled inside a container standing on the pivot. Done on
    // its own transform rather than by moving it under such a container and back: the same
    // result without touching the tree every frame.
    Node* target = _target.Get();
    if (!target) {
        _appliedScale = newScale;
        return;
    }
    // Going from 1.2 to 1.5 multiplies the content by 1.25, which preserves whatever scale of its
    // own the target had.
    const float ratio = newScale / (_appliedScale != 0.0f ? _appliedScale : 1.0f);
    const Node* parent = target->Parent();
    const Vec2 pivotLocal = parent ? parent->WorldToLocalPoint(pivot) : pivot;
    const Vec2 position = target->LocalPosition();
    target->SetLocalScale(target->LocalScale() * ratio);
    // The point at the pivot stays put: with pivot 100, position 40 and ratio 1.25 the new
    // position is 100 - 75 = 25.
    target->SetLocalPosition(pivotLocal + (position - pivotLocal) * ratio);
    _appliedScale = newScale;
    _position = target->LocalPosition();
}

Tween RectScaler::DoReset(float duration, std::function<void()> completion) {
    _isPinch = false;
    _isDesktopZooming = false;
    _resetTween.Kill();
    const float fromScale = _scale;
    if (Node* target = _target.Get()) {
        _position = target->LocalPosition();
    }
    const Vec2 fromPosition = _position;
    const Handle<RectScaler> self(this);
    _resetTween = Tweens::Value(0.0f, 1.0f, duration, [self, fromScale, fromPosition](float t) {
                      RectScaler* scaler = self.Get();
                      if (!scaler) {
                          return;
                      }
                      scaler->SetScaleFrom(std::lerp(fromScale, 1.0f, t), Vec2(0.0f));
                      if (t >= 1.0f) {
                          // The last step lands on 1 exactly, whatever rounding the steps left.
                          scaler->LandOn(1.0f);
                      }
                      // Must follow the scaling, which shifts the target about the origin; this
                      // replaces that shift with a straight path to (0, 0).
                      scaler->SetPosition(fromPosition * (1.0f - std::clamp(t, 0.0f, 1.0f)));
                  })
                      .SetEase(Ease::InQuad)
                      .SetLink(GetNode());
    if (completion) {
        // OnComplete stays free for the caller; a one-loop tween's step completion is its end.
        _resetTween.OnStepComplete([completion = std::move(completion)] { DelayCall::SkipFrames(1, completion); });
    }
    return _resetTween;
}

// --- Desktop zoom -----------------------------------------------------------------------------

void RectScaler::ZoomByWheel(float notches, Vec2 screenPoint) {
    // Even a zero notch would move the pivot of a running glide.
    if (notches == 0.0f || _isPinch || _resetTween.IsActive()) {
        return;
    }
    // Counting from the pending target lets quick notches add up: two from scale 1 aim at 1.3225
    // even if the glide has barely begun.
    const float from = _isDesktopZooming ? _desktopZoomTarget : _scale;
    ZoomTowards(from * std::pow(WheelZoomFactor, notches), screenPoint);
}

void RectScaler::ZoomTowards(float scale, Vec2 screenPoint) {
    // Clamping the stored target keeps notches beyond a limit from piling up and delaying the way
    // back.
    _desktopZoomTarget = std::clamp(scale, _zoomMin, _zoomMax);
    _desktopZoomPivot = screenPoint;
    _isDesktopZooming = !IsApproximately(_desktopZoomTarget, _scale);
}

void RectScaler::ReadTrackpadPinch() {
    const float delta = Input::PinchDelta();
    if (delta == 0.0f || HasScreenTouches()) {
        return;
    }
    const Vec2 cursor = Input::MousePosition();
    if (orvia::TouchInputController* recognizer = TouchInputController()) {
        if (const orvia::TouchArea* area = recognizer->TouchArea()) {
            // With a touch area set, the gesture counts only when the topmost hit under the cursor
            // belongs to it.
            if (!IsUnder(EventSystem::Raycast(cursor).node.Get(), area->GetNode())) {
                return;
            }
        }
    }
    const float from = _isDesktopZooming ? _desktopZoomTarget : _scale;
    // The floor keeps the factor positive: a delta of -0.5 would give -0.25 and becomes 0.1.
    ZoomTowards(from * std::max(0.1f, 1.0f + delta * TrackpadZoomSensitivity), cursor);
}

void RectScaler::DesktopZoomStep() {
    if (!_isDesktopZooming) {
        return;
    }
    const Camera* camera = Camera::Main();
    if (!camera) {
        _isDesktopZooming = false;
        return;
    }
    const float k = std::clamp(Time::DeltaTime() * _cameraFollowFactor, 0.0f, 1.0f);
    float next = _scale + (_desktopZoomTarget - _scale) * k;
    // An eased glide only nears its target, so the last 0.001 is taken in one step and the glide
    // ends.
    if (std::abs(_desktopZoomTarget - next) < 1e-3f) {
        next = _desktopZoomTarget;
        _isDesktopZooming = false;
    }
    // Converted anew each step, since the stored pivot is a screen point.
    SetScaleFrom(next, camera->ScreenToWorld(_desktopZoomPivot));
}

}  // namespace orvia
