#include "engine/render/Graphic.h"

#include "engine/core/Node.h"

namespace orvia {

bool Graphic::Raycast(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node) {
        return false;
    }
    return node->LocalRect().Contains(node->WorldToLocalPoint(worldPoint));
}

}  // namespace orvia
