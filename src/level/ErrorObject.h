#pragma once

#include "engine/core/Object.h"
#include "ui/Element.h"
#include "ui/IReceiveble.h"
#include "ui/IReleasable.h"

namespace orvia {

class Node;

// The miss marker: a red cross in a ring that pops up under the finger where a tap missed and
// fades out before the playing field returns it to the pool a second later. Its own animation
// plays on its child "Cross", so the scale the field gives the marker itself stays untouched.
//
// Pool template "ErrorObject" (Build). Main thread only.
class ErrorObject final : public Element, public virtual IReceiveble, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "ErrorObject";
    // The marker's size in canvas units before the field's scale.
    static constexpr float Size = 64.0f;

    static void Build(Node& node);

    Node* Rect() const { return _rect.Get(); }

    void Awake() override;
    // Taken from the pool: the pop-in and the fade-out start.
    void OnReceive() override;
    void OnRelease() override;

private:
    Handle<Node> _rect;
    Handle<Node> _cross;
};

}  // namespace orvia
