#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

namespace orvia {

// An orthographic camera looking at the world from its node's position. OrthographicSize is
// half the visible height in world units; the visible width follows the screen's aspect.
// Screen points are pixels with a top-left origin (as SDL reports them); world space is y-up.
// The first camera enabled becomes Main unless another is made main explicitly.
class Camera final : public Component {
public:
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size > 0.0f ? size : 0.01f; }
    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }
    // Lower depth draws first; the renderer draws cameras in depth order.
    int Depth() const { return _depth; }
    void SetDepth(int depth) { _depth = depth; }

    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    Vec2 ViewSize() const;  // the visible area in world units
    Vec2 ScreenToWorld(Vec2 screenPoint) const;
    Vec2 WorldToScreen(Vec2 worldPoint) const;

    static Camera* Main();
    void MakeMain();

    void OnEnable() override;
    void OnDisable() override;

private:
    float _orthographicSize = 5.0f;
    Color _background = Color::Black();
    int _depth = 0;
};

}  // namespace orvia
