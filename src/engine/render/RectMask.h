#pragma once

#include "engine/core/Component.h"

namespace orvia {

// Clips drawing and raycasts of the subtree to the node's rect (axis-aligned in screen space).
class RectMask final : public Component {};

}  // namespace orvia
