#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/IPoolable.h"

namespace orvia {

// The usual base of pooled screen elements (list buttons, level items, the loading indicator): a
// component on the element's root node that the pool files under its class. Owned by its node;
// main thread only.
class Element : public Component, public virtual IPoolable {
public:
    // The element's node, cached on first use.
    Node* Transform() override;

private:
    Handle<Node> _transform;
};

}  // namespace orvia
