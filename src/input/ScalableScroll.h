#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/widgets/ScrollView.h"

namespace orvia {

class RectScaler;

// The level picture's scroll view: an ordinary ScrollView that leaves the picture alone while
// its RectScaler (on the same node) reports a pinch in progress, so the fingers of a pinch
// never pan. On the desktop the mouse wheel over the picture zooms it (through the scaler) and
// a sideways wheel pans it; without a scaler the wheel scrolls as usual.
//
// It also remembers whether the latest press stopped a glide: a finger that lands on the
// still-moving picture catches it (the scroll view zeroes its velocity), and the tap that did so
// is not meant as a tap on the picture (IsGlideCaught).
//
// A component of the playing field's node; main thread only.
class ScalableScroll final : public ScrollView {
public:
    RectScaler* GetRectScaler();
    void SetRectScaler(RectScaler* scaler);
    // The view's size when it was created.
    Vec2 RefSize() const { return _refSize; }

    // The latest press on the picture landed while the content was still moving.
    bool IsGlideCaught() const { return _isGlideCaught; }
    // A drag, a glide or an elastic spring-back is moving the content (velocity not zero).
    bool IsMoving() const;

    void Awake() override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void LateUpdate() override;

private:
    bool IsPinch();

    Handle<RectScaler> _rectScaler;
    Vec2 _refSize{0.0f};
    bool _isGlideCaught = false;
};

}  // namespace orvia
