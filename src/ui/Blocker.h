#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/IReceiveble.h"

namespace orvia {

// The invisible input shield that a view manager lays over itself while a view opens or closes:
// a transparent, tappable element taken from the element pool, which stretches itself over its
// new parent each time it is taken, so every tap lands on it and nothing below reacts. Its
// template is Theme::BuildBlocker. Owned by the pool or, while in use, by its parent; main
// thread only.
class Blocker final : public Component, public virtual IReceiveble {
public:
    Node* Transform() override;
    // Covers the whole parent: anchors 0..1, centred pivot, no size difference, scale one.
    void OnReceive() override;

    void Awake() override;

private:
    Handle<Node> _rect;
};

}  // namespace orvia
