#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace orvia {

class Node;
class ScalePictures;

// Zooms and pans a pair of stacked pictures, the upper one 3 units above the lower: two fingers
// change the pair's zoom (ScalePictures on the same node) between 1 and 2, one finger on either
// picture moves the upper one, and the lower one always sits 3 units under it. The upper
// picture stays where the zoom lets it: at zoom 1 it cannot move at all. The engine has no
// physics: a finger grabs the pair when it is on one of the pictures' rects.
//
// One per process: a second destroys its own node. A component; main thread.
class PinchZoom final : public Component {
public:
    static constexpr float PosUpPicY = 3.0f;
    // Screen pixels of finger movement per world unit of picture movement.
    static constexpr float PixelsPerUnitOfPan = 100.0f;

    float perspectiveZoomSpeed = 0.25f;
    float orthoZoomSpeed = 0.25f;
    Handle<Node> PicturesUp;
    Handle<Node> PicturesDown;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The upper picture's position clamped to what zoom `s` allows.
    static Vec2 ClampUpper(Vec2 position, float s);
    // Two fingers moved from `previous` to `current` apart: the new zoom from `zoom`.
    float PinchedZoom(float zoom, float previous, float current) const;
    // Moves the upper picture by a finger's movement (screen pixels, y down) and the lower with it.
    void Pan(Vec2 screenDelta);
    static PinchZoom* Instance();

private:
    void PlaceLower();
    ScalePictures* Scaler() const;
};

}  // namespace orvia
