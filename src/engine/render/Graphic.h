#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

#include <optional>

namespace orvia {

class RenderContext;

// Base of everything drawn in the scene tree (images, texts, item sprites). The renderer walks
// the tree in sibling order and calls Draw on each active graphic, so later siblings draw on
// top; the event system raycasts the same order backwards and takes the first graphic that is a
// raycast target and contains the point.
//
// A graphic can be given a touch target larger than what it draws (SetMinTouchSize): a square
// of at least that many millimetres on the display, centred on the graphic's rect, so that a
// small thing can be hit with a finger. The event system hands a tap inside such targets to the
// one whose drawn rect lies nearest the finger (see EventSystem).
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }

    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    // Whether a world-space point hits this graphic; the node's rect by default.
    virtual bool Raycast(Vec2 worldPoint) const;

    // The least width and height, in millimetres on the display, of the area a finger hits the
    // graphic in; 0 (the default) leaves just the drawn rect.
    float MinTouchSize() const { return _minTouchSize; }
    void SetMinTouchSize(float millimetres) { _minTouchSize = millimetres > 0.0f ? millimetres : 0.0f; }
    // For a world-space point inside the touch target: how far it lies from the drawn rect in
    // screen pixels (0 when Raycast hits). Nothing outside the target, or without one.
    std::optional<float> TouchDistance(Vec2 worldPoint) const;
    virtual void Draw(RenderContext& context) {}

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
    float _minTouchSize = 0.0f;
};

}  // namespace orvia
