/*
 * Polls the touches once a frame in LateUpdate and turns their number and movement into finger,
 * drag and pinch events. A locked area is dealt with first, then the pinch, then the drag, and a
 * new press last; a locked area or a running pinch skips the drag and press steps. The closing
 * bookkeeping runs on every path, because the next frame recognises changes by comparing with the
 * flags and finger position it leaves.
 */
#include "input/TouchInputController.h"

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Touch.h"
#include "input/TouchWrapper.h"
#include "level/TouchArea.h"

#include <algorithm>
#include <cmath>

namespace orvia {

TouchData TouchData::FromTouch(const Touch& touch) {
    return TouchData{Vec3(touch.position, 0.0f), touch.fingerId};
}

orvia::TouchArea* TouchInputController::TouchArea() const { return _touchArea.Get(); }

void TouchInputController::SetTouchArea(orvia::TouchArea* touchArea) { _touchArea = touchArea; }

// Each axis is a fraction of its own screen side, so the result does not depend on resolution: on
// a 1000 by 2000 screen, fingers 300 apart across and 800 along give sqrt(0.09 + 0.16) = 0.5. The
// floor of 1 avoids dividing by zero.
float TouchInputController::GetPinchDistance(Vec3 a, Vec3 b) {
    const float width = std::max(1.0f, static_cast<float>(Screen::Width()));
    const float height = std::max(1.0f, static_cast<float>(Screen::Height()));
    const float x = std::abs(a.x - b.x) / width;
    const float y = std::abs(a.y - b.y) / height;
    return std::sqrt(x * x + y * y);
}

float TouchInputController::GetRelativeDragDistance(Vec3 a, Vec3 b) {
    const float width = std::max(1.0f, static_cast<float>(Screen::Width()));
    const float height = std::max(1.0f, static_cast<float>(Screen::Height()));
    return glm::length(Vec2((a.x - b.x) / width, (a.y - b.y) / height));
}

void TouchInputController::LateUpdate() {
    const int touchCount = TouchWrapper::TouchCount();
    const bool fingerDown = touchCount > 0;

    // Without a touch area the whole screen counts (a camera controller's own object).
    const orvia::TouchArea* area = _touchArea.Get();
    _isInputOnLockedArea = _touchArea.IsAlive() ? area->HoverCount() < 1 : false;

    // Steps 4 to 6 are skipped when the frame went straight to its bookkeeping.
    bool handled = false;
    // Running gestures are closed with their stop events, so subscribers are not left in an open
    // pinch or drag.
    if (_isInputOnLockedArea) {
        if (_isPinching) {
            StopPinch();
            _isPinching = false;
        }
        if (_isDragging) {
            DragStop(_lastFinger0DownPos);
            _isDragging = false;
        }
        handled = true;
    }

    if (!handled) {
        if (!_isPinching) {
            // Exactly two fingers start a pinch; three landing together fall through to the drag
            // and press steps.
            if (touchCount == 2) {
                StartPinch();
                _isPinching = true;
                handled = true;
            }
        } else if (touchCount <= 1) {
            // handled stays false here, so a remaining finger can begin its drag in this same
            // frame.
            StopPinch();
            _isPinching = false;
        } else {
            if (touchCount == 2) {
                UpdatePinch();
            }
            // A third finger freezes the zoom until it lifts.
            handled = true;
        }
    }

    if (!handled) {
        const double now = Time::RealTime();
        // Drag start.
        if (_wasPinchingLastFrame && fingerDown) {
            // One finger stays after a pinch: it drags on from where it is.
            _isDragging = true;
            _dragStartPosition = TouchWrapper::Touch(0).Position;
            DragStart(_dragStartPosition, false);
        } else if (_wasFingerDownLastFrame && fingerDown && !_isDragging) {
            const Vec3 position = TouchWrapper::Touch(0).Position;
            const float distance = GetRelativeDragDistance(position, _dragStartPosition);
            const double held = now - _lastFingerDownTimeReal;
            const bool isLongTap = held > ClickDurationThreshold;
            // Holding past ClickDurationThreshold starts a drag without any movement; a shorter
            // hold needs both enough distance and DragDurationThreshold.
            if (isLongTap || (distance >= DragStartDistanceThresholdRelative && held >= DragDurationThreshold)) {
                _isDragging = true;
                // With the press at x 100 and the finger last seen at 130, the drag starts at 130
                // and keeps 30 as the offset that DragUpdate blends in.
                _dragStartOffset = _lastFinger0DownPos - _dragStartPosition;
                _dragStartPosition = _lastFinger0DownPos;
                DragStart(_lastFinger0DownPos, isLongTap);
            }
        }

        // Drag update.
        if (_isDragging) {
            if (fingerDown) {
                DragUpdate(TouchWrapper::Touch(0).Position);
            }
            if (_isDragging && !fingerDown) {
                _isDragging = false;
                // The finger is already gone, so the position remembered from an earlier frame is
                // reported.
                DragStop(_lastFinger0DownPos);
            }
        }

        // Finger down.
        if (!_isPinching && !_isDragging && !_wasPinchingLastFrame && !_wasDraggingLastFrame &&
            !_isClickPrevented && !_wasFingerDownLastFrame && fingerDown) {
            // This follows the drag test, so a new press is first measured for a drag on the next
            // frame, against the time and place stored here.
            _lastFingerDownTimeReal = now;
            _dragStartPosition = TouchWrapper::Touch(0).Position;
            _isFingerDown = true;
            OnFingerDown.Invoke(Vec3(TouchWrapper::AverageTouchPos(), 0.0f));
        }
    }

    // Bookkeeping, every frame.
    _wasFingerDownLastFrame = fingerDown;
    if (fingerDown) {
        _lastFinger0DownPos = TouchWrapper::Touch(0).Position;
    }
    _wasDraggingLastFrame = _isDragging;
    _wasPinchingLastFrame = _isPinching;
    if (touchCount == 0) {
        // Cleared only once the screen is empty, so fingers left over from a drag or pinch cannot
        // count as a new press.
        _isClickPrevented = false;
        if (_isFingerDown) {
            _isFingerDown = false;
            OnFingerUp.Invoke(_lastFinger0DownPos);
        }
    }
}

// Pairs a reported press with its release when the component is switched off mid-touch; clearing
// the flag keeps the release from being reported twice.
void TouchInputController::OnDisable() {
    if (_isFingerDown) {
        _isFingerDown = false;
        OnFingerUp.Invoke(_lastFinger0DownPos);
    }
}

void TouchInputController::StartPinch() {
    _pinchStartPositions[0] = TouchWrapper::Touch(0).Position;
    _pinchStartPositions[1] = TouchWrapper::Touch(1).Position;
    _pinchStartDistance = GetPinchDistance(_pinchStartPositions[0], _pinchStartPositions[1]);
    OnPinchStart.Invoke((_pinchStartPositions[0] + _pinchStartPositions[1]) * 0.5f, _pinchStartDistance);
    _isClickPrevented = true;
}

void TouchInputController::UpdatePinch() {
    const Vec3 a = TouchWrapper::Touch(0).Position;
    const Vec3 b = TouchWrapper::Touch(1).Position;
    const PinchUpdateData data{(a + b) * 0.5f, GetPinchDistance(a, b), _pinchStartDistance};
    OnPinchUpdateExtended.Invoke(data);
}

void TouchInputController::StopPinch() {
    // A drag that carries on after the pinch starts at the finger itself, so an older drag's
    // offset must not shift it.
    _dragStartOffset = Vec3(0.0f);
    OnPinchStop.Invoke();
}

void TouchInputController::DragStart(Vec3 position, bool isLongTap) {
    OnDragStart.Invoke(position, isLongTap);
    _isClickPrevented = true;
    _timeSinceDragStart = 0.0f;
}

void TouchInputController::DragUpdate(Vec3 position) {
    if (!OnDragUpdate.HasSubscribers()) {
        return;
    }
    _timeSinceDragStart += Time::DeltaTime();
    // The correction from where the finger was when the drag was recognised fades in over 0.1 s.
    const float blend = std::clamp(_timeSinceDragStart * 10.0f, 0.0f, 1.0f);
    // At 0.05 s the blend is 0.5, so an offset of 30 contributes 15.
    const Vec3 offset = _dragStartOffset * blend;
    OnDragUpdate.Invoke(_dragStartPosition, position, offset);
}

void TouchInputController::DragStop(Vec3 position) { OnDragStop.Invoke(position); }

}  // namespace orvia
