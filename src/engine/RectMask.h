#pragma once

#include "engine/Component.h"

namespace orvia {

// Clips drawing and raycasts of the subtree to the node's rect (axis-aligned in screen space).
class RectMask final : public Component {};

}  // namespace orvia
