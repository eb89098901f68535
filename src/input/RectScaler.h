#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace orvia {

class GameView;
class Node;
class TouchInputController;
struct PinchUpdateData;

// The picture's zoom. Turns the pinch events of the TouchInputController on its own node into
// a smooth zoom about the point between the fingers, clamped to ZoomMin..ZoomMax, and springs a
// scale left outside the limits back to them. On the desktop the mouse wheel (handed over by
// the ScalableScroll) and the trackpad pinch zoom the same way about the cursor, through the same
// SetScaleFrom and within the same limits.
//
// The zoomed content is `Target` (the picture container, the scroll view's content) under
// `RootContainer`; every scale step grows or shrinks it about a world pivot by the ratio between
// the new scale and the one left by the previous step (ZoomContainer mirrors that pivot and
// scale). The playing field is told every new scale first (GameView::SetScale), then Scale
// changes and ScaleChange is raised.
//
// IsPinch is true from a pinch's start until no finger is left on the screen, so the taps and
// scroll drags of the fingers that made the pinch are ignored by the field and the scroll view;
// an open popup or DoReset ends it.
//
// A component of the playing field's node, set up by the field's layout; disabled while the
// field is being built. Runs in LateUpdate after the recognizer. Main thread only.
class RectScaler final : public Component {
public:
    // The desktop zoom: each wheel notch away from the player multiplies the scale by this.
    static constexpr float WheelZoomFactor = 1.15f;
    // Trackpad pinch: the scale changes by this much per unit of finger-distance change.
    static constexpr float TrackpadZoomSensitivity = 2.5f;
    // Pinch samples with a smaller finger distance are ignored.
    static constexpr float MinPinchDistance = 0.005f;

    // --- Layout ---------------------------------------------------------------------------
    Node* RootContainer() const { return _rootContainer.Get(); }
    void SetRootContainer(Node* node);
    Node* ZoomContainer() const { return _zoomContainer.Get(); }
    void SetZoomContainer(Node* node);
    Node* Target() const { return _target.Get(); }
    void SetTarget(Node* node);
    orvia::GameView* GameView() const { return _gameView.Get(); }
    void SetGameView(orvia::GameView* view);

    float ZoomMin() const { return _zoomMin; }
    void SetZoomMin(float value) { _zoomMin = value; }
    float ZoomMax() const { return _zoomMax; }
    void SetZoomMax(float value) { _zoomMax = value; }
    // Smoothing rate of the pinch and the desktop zoom, per second.
    float CameraFollowFactor() const { return _cameraFollowFactor; }
    void SetCameraFollowFactor(float value) { _cameraFollowFactor = value; }
    // Multiplier on the change of finger distance.
    float CustomZoomSensitivity() const { return _customZoomSensitivity; }
    void SetCustomZoomSensitivity(float value) { _customZoomSensitivity = value; }
    // Rate, per second, at which a scale outside the limits springs back.
    float ScaleBackSpringFactor() const { return _scaleBackSpringFactor; }
    void SetScaleBackSpringFactor(float value) { _scaleBackSpringFactor = value; }

    // --- State ----------------------------------------------------------------------------
    float Scale() const { return _scale; }
    // Sets the number and raises ScaleChange; the content is not moved (SetScaleFrom does that).
    void SetScale(float scale);
    // The target's local position, as last read or written.
    Vec2 Position() const { return _position; }
    void SetPosition(Vec2 position);
    bool IsPinch() const { return _isPinch; }
    void SetIsPinch(bool isPinch) { _isPinch = isPinch; }
    // The recognizer on the same node, found on first use.
    orvia::TouchInputController* TouchInputController();

    // Raised whenever Scale is set, with the new scale.
    Event<float> ScaleChange;

    // Zooms back to scale 1 about the world origin while moving the target to local (0, 0),
    // over `duration` seconds (in-quad); runs `completion` one frame after the end. Ends any
    // pinch and desktop zoom, and replaces a reset still running (whose completion then does
    // not run). The returned tween is the caller's to attach its own OnComplete to.
    Tween DoReset(float duration, std::function<void()> completion = {});
    // Scales the target about `pivot` (world) so that the zoom becomes `newScale`; nothing
    // when the scale would not change.
    void SetScaleFrom(float newScale, Vec2 pivot);

    // Desktop zoom about a screen point: `notches` of the wheel (positive away from the
    // player zooms in). The scale glides towards the new target at CameraFollowFactor.
    void ZoomByWheel(float notches, Vec2 screenPoint);
    // Desktop zoom towards an explicit scale (clamped to the limits) about a screen point.
    void ZoomTowards(float scale, Vec2 screenPoint);
    // A DoReset is running.
    bool IsResetting() const { return _resetTween.IsActive(); }
    // Whether a desktop zoom is still gliding to its target.
    bool IsDesktopZooming() const { return _isDesktopZooming; }

    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void OnPinchStart(Vec3 center, float distance);
    void OnPinchUpdate(const PinchUpdateData& data);
    void PinchStep();
    void SpringBack();
    // Sets the scale to `scale` without moving the content, for the last hair of a glide.
    void LandOn(float scale);
    void DesktopZoomStep();
    void ReadTrackpadPinch();
    void Subscribe();
    void Unsubscribe();

    Handle<Node> _rootContainer;
    Handle<Node> _zoomContainer;
    Handle<Node> _target;
    float _zoomMin = 1.0f;
    float _zoomMax = 2.0f;
    float _cameraFollowFactor = 15.0f;
    float _customZoomSensitivity = 1.0f;
    float _scaleBackSpringFactor = 10.0f;
    Handle<orvia::GameView> _gameView;
    Handle<orvia::TouchInputController> _touchInputController;

    Vec3 _pinchCenterTarget{0.0f};
    Vec3 _pinchCenterCurrent{0.0f};
    float _pinchDistanceTarget = 0.0f;
    float _pinchDistanceCurrent = 0.0f;
    float _pinchDistanceStart = 0.0f;
    float _pinchStartSize = 1.0f;
    float _scale = 1.0f;
    // The scale the last step left on the zoom container: the next step's ratio is taken
    // against it (Scale itself may have been set without moving anything).
    float _appliedScale = 1.0f;
    Vec2 _position{0.0f};
    bool _isPinch = false;

    bool _isDesktopZooming = false;
    float _desktopZoomTarget = 1.0f;
    Vec2 _desktopZoomPivot{0.0f};

    Tween _resetTween;
    SubscriptionId _pinchStartSubscription = 0;
    SubscriptionId _pinchUpdateSubscription = 0;
    bool _subscribed = false;
};

}  // namespace orvia
