#pragma once

#include "engine/render/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orvia {

// Marks the camera the scene's playing field is seen through: it registers itself with
// CameraManager when created and releases itself when destroyed. The camera is the one on the
// same node when the component is created, so add the Camera first. Lives on the camera's node;
// main thread only.
class ViewCamera final : public Component {
public:
    // The node's camera as taken at creation; nullptr when there was none or it is gone.
    orvia::Camera* Camera() const { return _camera.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    Handle<orvia::Camera> _camera;
};

}  // namespace orvia
