/*
 * Fits root canvases to the screen and their camera, and converts points between screen pixels and
 * node space. Enabled canvases register in a shared list; RefreshAll walks it, and Refresh returns
 * early for nested ones. The point conversions go through world space: the camera maps between
 * pixels and world, the node between world and local. A node's camera is found by climbing to its
 * topmost enabled canvas, falling back to the main camera.
 */
#include "engine/render/Canvas.h"

#include "engine/render/Camera.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvia {

namespace {

std::vector<Handle<Canvas>>& EnabledCanvases() {
    static std::vector<Handle<Canvas>> canvases = [] {
        std::vector<Handle<Canvas>> list;
        list.reserve(16);
        return list;
    }();
    return canvases;
}

// The tolerance is relative to `a`, with a floor of 1e-4 near the origin: at x = 500 a difference
// of up to 0.05 counts as equal.
bool NearlyEqual(Vec2 a, Vec2 b) {
    const Vec2 d = glm::abs(a - b);
    return d.x <= 1e-4f * std::max(1.0f, std::abs(a.x)) && d.y <= 1e-4f * std::max(1.0f, std::abs(a.y));
}

}  // namespace

Camera* Canvas::WorldCamera() const {
    // A camera that is set but inactive is skipped, not forgotten, so the canvas returns to it
    // when it becomes active again.
    if (Camera* camera = _camera.Get(); camera && camera->IsActiveAndEnabled()) {
        return camera;
    }
    return Camera::Main();
}

void Canvas::SetWorldCamera(Camera* camera) { _camera = Handle<Camera>(camera); }

float Canvas::ScaleFactor() const {
    if (const Node* node = GetNode()) {
        if (const auto* scaler = node->GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
            return scaler->ScaleFactor();
        }
    }
    return _scaleFactor;
}

bool Canvas::IsRootCanvas() const {
    const Node* node = GetNode();
    for (const Node* parent = node ? node->Parent() : nullptr; parent; parent = parent->Parent()) {
        if (const auto* canvas = parent->GetComponent<Canvas>(); canvas && canvas->Enabled()) {
            return false;
        }
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    const Node* node = GetNode();
    for (const Node* parent = node ? node->Parent() : nullptr; parent; parent = parent->Parent()) {
        if (auto* canvas = parent->GetComponent<Canvas>(); canvas && canvas->Enabled()) {
            // No early exit: the last match on the way up is the topmost canvas.
            root = canvas;
        }
    }
    return root;
}

Vec2 Canvas::Size() const { return Screen::Size() / ScaleFactor(); }

void Canvas::Refresh() {
    Node* node = GetNode();
    if (!node || !IsRootCanvas()) {
        return;
    }
    const Camera* camera = WorldCamera();
    const float pixelsPerWorldUnit = camera ? camera->PixelsPerUnit() : 1.0f;
    // Pixels per canvas unit divided by pixels per world unit. With factor 1 and 192 pixels per
    // world unit, a canvas unit is 1/192 world units, so a canvas 1920 units high covers 10.
    const float worldPerCanvasUnit = ScaleFactor() / pixelsPerWorldUnit;
    const Vec2 center = camera && camera->GetNode() ? camera->GetNode()->WorldPosition() : Vec2(0.0f);

    // With both anchors on one point the parent's size drops out, so the size delta set below is
    // the node's whole size.
    node->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    node->SetPivot({0.5f, 0.5f});
    node->SetRotation(0.0f);
    node->SetSizeDelta(Size());
    const Node* parent = node->Parent();
    if (!parent || parent->IsSceneRoot()) {
        // A scene root is a point at the origin without transform: local is world here.
        node->SetLocalScale(Vec2(worldPerCanvasUnit));
        node->SetAnchoredPosition(center);
        return;
    }
    // The parent's scale multiplies this node's, so dividing by it leaves the wanted world scale.
    // A parent scale of zero or less can't be divided out this way and gives a local scale of 1 on
    // that axis.
    const Vec2 parentScale = parent->LossyScale();
    node->SetLocalScale(Vec2(parentScale.x > 0.0f ? worldPerCanvasUnit / parentScale.x : 1.0f,
                             parentScale.y > 0.0f ? worldPerCanvasUnit / parentScale.y : 1.0f));
    // Only move when it really moved: rounding noise would mark the whole UI dirty every frame.
    if (!NearlyEqual(node->WorldPosition(), center)) {
        node->SetWorldPosition(center);
    }
}

void Canvas::RefreshAll() {
    auto& canvases = EnabledCanvases();
    // An index stays usable if the list grows during a Refresh, where an iterator could be
    // invalidated.
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        if (Canvas* canvas = canvases[i].Get()) {
            canvas->Refresh();
        }
    }
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPoint) const {
    return GetNode() ? ScreenToLocal(*GetNode(), screenPoint) : screenPoint;
}

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint) const {
    return GetNode() ? LocalToScreen(*GetNode(), canvasPoint) : canvasPoint;
}

void Canvas::OnEnable() {
    EnabledCanvases().emplace_back(this);
    // Fits the node at once, so its size and scale don't wait for the next RefreshAll.
    Refresh();
}

void Canvas::OnDisable() {
    // Also sweeps out handles whose canvas is gone.
    std::erase_if(EnabledCanvases(), [this](const Handle<Canvas>& c) { return !c || c.Get() == this; });
}

Canvas* Canvas::Of(const Node* node) {
    Canvas* root = nullptr;
    for (const Node* n = node; n; n = n->Parent()) {
        if (auto* canvas = n->GetComponent<Canvas>(); canvas && canvas->Enabled()) {
            root = canvas;
        }
    }
    return root;
}

Camera* Canvas::CameraOf(const Node* node) {
    if (const Canvas* canvas = Of(node)) {
        return canvas->WorldCamera();
    }
    return Camera::Main();
}

float Canvas::PixelsPerUnit(const Node& node) {
    const Camera* camera = CameraOf(&node);
    const float pixelsPerWorldUnit = camera ? camera->PixelsPerUnit() : 1.0f;
    // Uses the vertical scale only; under a non-uniform scale the horizontal ratio differs.
    return node.LossyScale().y * pixelsPerWorldUnit;
}

float Canvas::ScaleFactorOf(const Node& node) {
    if (const Canvas* canvas = Of(&node)) {
        return canvas->ScaleFactor();
    }
    return PixelsPerUnit(node);
}

Vec2 Canvas::ScreenToLocal(const Node& node, Vec2 screenPoint) {
    const Camera* camera = CameraOf(&node);
    // Without a camera one world unit counts as one pixel and the world origin sits at the
    // screen's centre, matching the fallbacks in Refresh and PixelsPerUnit.
    const Vec2 world = camera ? camera->ScreenToWorld(screenPoint)
                              : Vec2(screenPoint.x - Screen::Width() * 0.5f, Screen::Height() * 0.5f - screenPoint.y);
    return node.WorldToLocalPoint(world);
}

Vec2 Canvas::LocalToScreen(const Node& node, Vec2 localPoint) {
    const Vec2 world = node.LocalToWorldPoint(localPoint);
    const Camera* camera = CameraOf(&node);
    return camera ? camera->WorldToScreen(world)
                  : Vec2(world.x + Screen::Width() * 0.5f, Screen::Height() * 0.5f - world.y);
}

}  // namespace orvia
