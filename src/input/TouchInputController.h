#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

#include <array>

namespace orvia {

class TouchArea;
struct Touch;

// One touch as the gesture code sees it: where it is on the screen (pixels, top-left origin,
// z = 0) and which finger it is (-1 when unset). A plain value.
struct TouchData {
    Vec3 Position{0.0f};
    int FingerId = -1;

    static TouchData FromTouch(const Touch& touch);
};

// One frame of a two-finger pinch: the point between the fingers (screen pixels), their
// distance now and when the pinch began (screen-relative units, see GetPinchDistance).
struct PinchUpdateData {
    Vec3 PinchCenter{0.0f};
    float PinchDistance = 0.0f;
    float PinchStartDistance = 0.0f;
};

// Turns the fingers on the level picture into gestures: one finger down, a one-finger drag
// (started by travel or by holding still), and a two-finger pinch. It works only while a
// finger is over the picture's TouchArea, so fingers on buttons and panels above the picture
// never start a pinch; leaving the area ends a running pinch or drag at once. Without a touch
// area every touch on the screen counts.
//
// The picture's zoom (RectScaler) listens to the pinch events; the finger and drag events are
// for camera controllers. Panning the picture is the scroll view's own drag, not this.
//
// Lives on the playing field's node next to its RectScaler; runs in LateUpdate, after the
// frame's ordinary updates and after the event system has settled the touch area's hover
// count. Positions are 3D with z = 0 so that camera code can use them as points in space.
// Main thread only.
class TouchInputController final : public Component {
public:
    // Finger travel, in screen-relative units, before a drag may start.
    static constexpr float DragStartDistanceThresholdRelative = 0.05f;
    // Seconds since the finger went down before travel may start a drag.
    static constexpr float DragDurationThreshold = 0.01f;
    // A finger held longer than this (seconds) starts a drag without travel: a long tap.
    static constexpr float ClickDurationThreshold = 0.25f;

    // A single finger went down on the picture while no gesture was running (mean touch position).
    Event<Vec3> OnFingerDown;
    // Every finger is up (or the component was disabled) after a finger-down was reported; the
    // first finger's last position.
    Event<Vec3> OnFingerUp;
    // A one-finger drag began: position, whether it began by holding still (long tap).
    Event<Vec3, bool> OnDragStart;
    // The dragging finger's frame: drag start position, current position, correction offset.
    Event<Vec3, Vec3, Vec3> OnDragUpdate;
    Event<Vec3> OnDragStop;
    // A second finger went down: the point between the two and their distance.
    Event<Vec3, float> OnPinchStart;
    // A pinch frame with exactly two fingers.
    Event<const PinchUpdateData&> OnPinchUpdateExtended;
    Event<> OnPinchStop;

    // The picture's tap catcher whose hover count unlocks the gestures; set by the layout.
    orvia::TouchArea* TouchArea() const;
    void SetTouchArea(orvia::TouchArea* touchArea);

    bool IsPinching() const { return _isPinching; }
    bool IsDragging() const { return _isDragging; }

    // The distance of two screen points relative to the screen's size:
    // sqrt((|dx| / width)^2 + (|dy| / height)^2).
    static float GetPinchDistance(Vec3 a, Vec3 b);
    // The length of ((a - b).x / width, (a - b).y / height).
    static float GetRelativeDragDistance(Vec3 a, Vec3 b);

    void LateUpdate() override;
    void OnDisable() override;

private:
    void StartPinch();
    void UpdatePinch();
    void StopPinch();
    void DragStart(Vec3 position, bool isLongTap);
    void DragUpdate(Vec3 position);
    void DragStop(Vec3 position);

    Handle<orvia::TouchArea> _touchArea;
    Vec3 _lastFinger0DownPos{0.0f};
    bool _isDragging = false;
    Vec3 _dragStartPosition{0.0f};
    Vec3 _dragStartOffset{0.0f};
    float _pinchStartDistance = 1.0f;
    std::array<Vec3, 2> _pinchStartPositions{Vec3(0.0f), Vec3(0.0f)};
    bool _isPinching = false;
    double _lastFingerDownTimeReal = 0.0;
    bool _wasDraggingLastFrame = false;
    bool _wasPinchingLastFrame = false;
    bool _wasFingerDownLastFrame = false;
    float _timeSinceDragStart = 0.0f;
    bool _isInputOnLockedArea = false;
    bool _isClickPrevented = false;
    bool _isFingerDown = false;
};

}  // namespace orvia
