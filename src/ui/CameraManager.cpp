/*
 * Keeps one view camera in a shared handle and derives world sizes from it. GetPixelSize builds on
 * GetScreenSize, so a missing camera yields zero in both.
 */
#include "ui/CameraManager.h"

#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "ui/ViewCamera.h"

namespace orvia {

namespace {

// The function-local static is built on first use, whatever the static initialisation order.
Handle<ViewCamera>& Registered() {
    static Handle<ViewCamera> camera;
    return camera;
}

}  // namespace

ViewCamera* CameraManager::MainCamera() { return Registered().Get(); }

void CameraManager::Register(ViewCamera* camera) {
    if (Registered()) {
        Log::Warning("Override View camera");
    }
    Registered() = Handle<ViewCamera>(camera);
}

void CameraManager::Release(ViewCamera* camera) {
    // A replaced camera that releases late stops here and cannot clear its successor's
    // registration.
    if (Registered().Get() != camera) {
        Log::Warning("View camera for release is not main camera");
        return;
    }
    Registered().Reset();
}

Vec2 CameraManager::GetScreenSize() {
    const ViewCamera* view = MainCamera();
    const Camera* camera = view ? view->Camera() : nullptr;
    if (!camera) {
        return Vec2(0.0f);
    }
    // Screen points have a top-left origin here, so the top-right pixel corner is (width, 0).
    return camera->ScreenToWorld({static_cast<float>(Screen::Width()), 0.0f}) * 2.0f;
}

float CameraManager::GetPixelSize() {
    const int width = Screen::Width();
    // A view 10 units wide on 1000 pixels gives 0.01; a zero width must not reach the division.
    return width > 0 ? GetScreenSize().x / static_cast<float>(width) : 0.0f;
}

void CameraManager::Reset() { Registered().Reset(); }

}  // namespace orvia
