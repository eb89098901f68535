#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace orvia {

class Camera;
class Node;

// The root of a piece of user interface, drawn in camera space: each frame (and when enabled)
// a root canvas sizes its node to the screen measured in canvas units, centres it on its camera
// and scales it so that one canvas unit covers ScaleFactor() screen pixels. The factor comes
// from a CanvasScaler on the same node, or is the one set here (1 by default: canvas units are
// pixels). A canvas below another canvas is nested: it draws as part of its root and does not
// size itself. The renderer draws root canvases as layers in SortingOrder.
//
// The static helpers answer, for any node, which canvas it belongs to and how its local units
// relate to screen pixels; the event system and the gesture code convert touches with them.
// Main thread only.
class Canvas final : public Component {
public:
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // The camera the canvas is fitted to; the main camera unless one is set.
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // Used when there is no CanvasScaler on the node.
    void SetScaleFactor(float factor) { _scaleFactor = factor > 0.0f ? factor : 1.0f; }

    bool IsRootCanvas() const;
    // The topmost canvas above (or at) this one.
    Canvas* RootCanvas();
    // The canvas's size in canvas units (the screen divided by the scale factor).
    Vec2 Size() const;

    // Fits the node to the screen and the camera now (a root canvas only).
    void Refresh();
    // Refreshes every enabled root canvas; the application calls it before the layout pass.
    static void RefreshAll();

    // A screen point (pixels, top-left origin) in the canvas node's local space, and back.
    Vec2 ScreenToCanvas(Vec2 screenPoint) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // --- For any node -------------------------------------------------------------------
    // The root canvas the node belongs to, or nullptr for a node of the world.
    static Canvas* Of(const Node* node);
    // The camera that shows the node: its canvas's camera, else the main camera (may be null).
    static Camera* CameraOf(const Node* node);
    // Screen pixels per local unit of the node, with every scale above it (camera zoom, canvas
    // factor, the node's and its parents' scales).
    static float PixelsPerUnit(const Node& node);
    // Screen pixels per canvas unit for a node in a canvas; PixelsPerUnit for a world node.
    static float ScaleFactorOf(const Node& node);
    static Vec2 ScreenToLocal(const Node& node, Vec2 screenPoint);
    static Vec2 LocalToScreen(const Node& node, Vec2 localPoint);

    void OnEnable() override;
    void OnDisable() override;

private:
    int _sortingOrder = 0;
    float _scaleFactor = 1.0f;
    Handle<Camera> _camera;
};

}  // namespace orvia
