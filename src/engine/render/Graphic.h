#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

namespace orvia {

class RenderContext;

// Base of everything drawn in the scene tree (images, texts, item sprites). The renderer walks
// the tree in sibling order and calls Draw on each active graphic, so later siblings draw on
// top; the event system raycasts the same order backwards and takes the first graphic that is a
// raycast target and contains the point.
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
    virtual void Draw(RenderContext& context) {}

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace orvia
