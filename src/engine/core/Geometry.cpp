#include "engine/core/Geometry.h"

#include <cmath>

namespace orvia {

Mat3 MakeTransform(Vec2 translation, float rotationDegrees, Vec2 scale) {
    const float radians = glm::radians(rotationDegrees);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Column-major: columns are the images of the x axis, the y axis and the origin.
    return Mat3(Vec3(c * scale.x, s * scale.x, 0.0f), Vec3(-s * scale.y, c * scale.y, 0.0f),
                Vec3(translation, 1.0f));
}

}  // namespace orvia
