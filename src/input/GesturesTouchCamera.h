#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/tween/Sequence.h"
#include "input/AnimationCurve.h"

#include <deque>
#include <functional>

namespace orvia {

class Camera;
class TouchInputController;

// Keeps an orthographic camera that looks straight down at a reference plane inside configured
// boundaries, lets a scroll velocity die away along a damping curve, springs the camera back
// when it is over its margins, and flies it to a point and zoom level (Move). The engine draws
// in two dimensions: the camera's node position is the point above the plane (x and z of the
// plane are the world's x and y) and its height is kept apart; a ray through a screen point
// meets the plane where the camera shows that point. It follows the gestures of a
// TouchInputController on its own node, whose drags and pinches it leaves alone.
//
// A component on the camera's node, next to its Camera; main thread.
class GesturesTouchCamera final : public Component {
public:
    static constexpr int MomentumSamplesCount = 5;
    static constexpr float PinchDistanceForTiltBreakout = 0.05f;
    // The physics step the velocity decay is counted in.
    static constexpr float FixedDeltaTime = 0.02f;

    float _cameraZoomMin = 4.0f;
    float _cameraZoomMax = 12.0f;
    float _cameraOverzoomMargin = 1.0f;
    float _cameraOverdragMargin = 1.0f;
    Vec2 _boundaryMin{-1000.0f, -1000.0f};
    Vec2 _boundaryMax{1000.0f, 1000.0f};
    float _cameraFollowFactor = 15.0f;
    float _autoScrollDamp = 300.0f;
    AnimationCurve _autoScrollDampCurve{{{0.0f, 1.0f, 0.0f}, {0.7f, 0.9f, -0.5f}, {1.0f, 0.01f, -0.85f}}};
    float _zoomBackSpringFactor = 10.0f;
    float _dragBackSpringFactor = 10.0f;
    float _autoScrollVelocityMax = 120.0f;
    float _dampFactorTimeMultiplier = 2.0f;
    float _customZoomSensitivity = 1.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Where the ray through the screen point meets the plane.
    Vec2 RayOnPlane(Vec2 screenPoint) const;
    void ComputeCameraBoundaries();
    // Flies to `position` on the plane and orthographic size `zoom` in `duration` seconds.
    void Move(Vec2 position, float zoom, float duration, std::function<void()> completion = {});
    void StopMove();
    // The orthographic size that shows all of `size` on this screen.
    float CalculateOrtographicSize(Vec2 size) const;
    // Centres the camera over `bounds` and keeps it within them (plus the over-drag margin).
    void Init(Rect bounds);

    void OnFingerDown(Vec3 position);
    void OnDragStop(Vec3 position);
    void OnPinchStop();

    Vec2 CameraPositionMin() const { return _cameraPositionMin; }
    Vec2 CameraPositionMax() const { return _cameraPositionMax; }
    bool IsPinching() const { return _isPinching; }
    bool IsDragging() const { return _isDragging; }
    float Height() const { return _height; }
    Vec2 ScrollVelocity() const { return _cameraScrollVelocity; }
    void SetScrollVelocity(Vec2 velocity) { _cameraScrollVelocity = velocity; }
    bool IsMoving() const { return _moveTweener.IsActive(); }
    Camera* GetCamera() const;

private:
    void DampVelocity();
    void UpdatePosition(float deltaTime);

    Vec2 _cameraScrollVelocity{0.0f};
    Sequence _moveTweener;
    bool _isPinching = false;
    bool _isDragging = false;
    bool _boundariesPending = true;
    Vec2 _cameraPositionMin{0.0f};
    Vec2 _cameraPositionMax{0.0f};
    float _height = 10.0f;
    std::deque<Vec2> _dragCameraMoveVector;
    double _startTime = 0.0;
};

}  // namespace orvia
