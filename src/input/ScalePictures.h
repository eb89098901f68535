#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace orvia {

class Node;

// Scales the two stacked pictures by the pair's zoom: each one's local scale is the zoom times
// the scale it had at start. PinchZoom on the same node sets the zoom. A component; main thread.
class ScalePictures final : public Component {
public:
    Handle<Node> Pic1;
    Handle<Node> Pic2;
    // The zoom of the pair, 1 to 2.
    float scaleData = 1.0f;

    void Start() override;
    void Update() override;

private:
    Vec2 _pic1Scale{1.0f};
    Vec2 _pic2Scale{1.0f};
};

}  // namespace orvia
