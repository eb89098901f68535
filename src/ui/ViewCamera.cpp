/*
 * Takes its node's camera on waking, before registering, so that CameraManager receives a
 * filled-in component.
 */
#include "ui/ViewCamera.h"

#include "engine/core/Node.h"
#include "ui/CameraManager.h"

namespace orvia {

void ViewCamera::Awake() {
    _camera = Handle<orvia::Camera>(GetNode()->GetComponent<orvia::Camera>());
    CameraManager::Register(this);
}

void ViewCamera::OnDestroy() { CameraManager::Release(this); }

}  // namespace orvia
