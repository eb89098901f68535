/*
 * Fetches the node again whenever the cached handle is empty.
 */
#include "ui/Element.h"

#include "engine/core/Node.h"

namespace orvia {

Node* Element::Transform() {
    if (!_transform) {
        _transform = GetNode();
    }
    return _transform.Get();
}

}  // namespace orvia
