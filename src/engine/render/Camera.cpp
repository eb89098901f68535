/*
 * Maps screen pixels to world units for an orthographic view and picks the main camera. Both
 * conversions treat the node's world position as the screen's centre and scale by PixelsPerUnit,
 * so each undoes the other. OnEnable and OnDisable maintain a shared list that Main searches when
 * no usable camera was chosen with MakeMain.
 */
#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/core/Screen.h"

#include <vector>

namespace orvia {

namespace {

std::vector<Handle<Camera>>& EnabledCameras() {
    static std::vector<Handle<Camera>> cameras;
    return cameras;
}

Handle<Camera>& ExplicitMain() {
    static Handle<Camera> main;
    return main;
}

}  // namespace

float Camera::PixelsPerUnit() const {
    // A screen 1920 pixels high at size 5 shows 10 world units, so 192 pixels per unit.
    return static_cast<float>(Screen::Height()) / (2.0f * _orthographicSize);
}

Vec2 Camera::ViewSize() const {
    return Screen::Size() / PixelsPerUnit();
}

Vec2 Camera::ScreenToWorld(Vec2 screenPoint) const {
    const Vec2 center = GetNode() ? GetNode()->WorldPosition() : Vec2(0.0f);
    const float ppu = PixelsPerUnit();
    return {center.x + (screenPoint.x - Screen::Width() * 0.5f) / ppu,
            center.y + (Screen::Height() * 0.5f - screenPoint.y) / ppu};
}

Vec2 Camera::WorldToScreen(Vec2 worldPoint) const {
    const Vec2 center = GetNode() ? GetNode()->WorldPosition() : Vec2(0.0f);
    const float ppu = PixelsPerUnit();
    return {(worldPoint.x - center.x) * ppu + Screen::Width() * 0.5f,
            Screen::Height() * 0.5f - (worldPoint.y - center.y) * ppu};
}

Camera* Camera::Main() {
    // A disabled choice is passed over but kept, so it is main again once re-enabled.
    if (Camera* main = ExplicitMain().Get(); main && main->IsActiveAndEnabled()) {
        return main;
    }
    for (const auto& camera : EnabledCameras()) {
        if (camera) {
            return camera.Get();
        }
    }
    return nullptr;
}

void Camera::MakeMain() { ExplicitMain() = Handle<Camera>(this); }

void Camera::OnEnable() { EnabledCameras().emplace_back(this); }

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [this](const Handle<Camera>& c) { return !c || c.Get() == this; });
}

}  // namespace orvia
