#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "ui/PopupAnimation.h"

namespace orvia {

class Node;

// The level information popup's look on a phone-shaped screen: its sheet rises from below the
// bottom edge and sinks back when the popup closes. The popup's own rectangle is made to fill
// the popup manager before the sheet moves, so the sheet's positions are measured from the
// screen's bottom edge. A component on the popup's node (the template adds it and sets the
// container, the sheet); main thread only.
class LevelInfoPopupTallAnimation final : public PopupAnimation {
public:
    static constexpr float Duration = 0.5f;
    // Where the sheet rests while shown: a little below the edge, so that only its top corners
    // are rounded on screen.
    static constexpr Vec2 ShownPosition{0.0f, -52.0f};
    // Where it waits, out of sight below the screen.
    static constexpr Vec2 HiddenPosition{0.0f, -2000.0f};

    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }

    void Awake() override;
    // Completes when the sheet is in place (or gone).
    Task<> PlayOpen() override;
    Task<> PlayClose() override;

private:
    // Moves the sheet to `position` with the tween library's default ease.
    Task<> Move(Vec2 position);

    Handle<Node> _container;
    // The popup's own rectangle.
    Handle<Node> _rect;
};

}  // namespace orvia
