#pragma once

#include "engine/core/Geometry.h"

namespace orvia {

class ViewCamera;

// Knows the scene's view camera (the one the playing field is seen through) and converts
// between screen pixels and world units with it. ViewCamera registers itself when it is created
// and releases itself when it goes; a second registration replaces the first with the warning
// "Override View camera", and a release by a camera that is not the registered one is refused
// with "View camera for release is not main camera". Static; main thread only.
class CameraManager {
public:
    // The registered view camera, or nullptr.
    static ViewCamera* MainCamera();
    static void Register(ViewCamera* camera);
    static void Release(ViewCamera* camera);

    // The world size of the screen for a camera centred on the origin: twice the world point of
    // the screen's top-right corner. Zero without a registered camera.
    static Vec2 GetScreenSize();
    // World units per screen pixel (horizontally); zero without a registered camera.
    static float GetPixelSize();

    // Forgets the registration without warnings. For tests.
    static void Reset();
};

}  // namespace orvia
