#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "mainscreen/LayoutSettings.h"

namespace orvia {

// Keeps a small pool of cells under a scroll view's content and moves them from one end of the
// list to the other as the content scrolls, so that a list of thousands of items needs only the
// cells that cover about one and a half screens. One system serves one initialisation of its list
// (RecyclableScrollView owns it); the list forwards every scroll of its content to
// OnValueChangedListener and applies the correction it returns to the drag in progress.
// Main thread only.
class RecyclingSystem {
public:
    // The pool covers at least this many viewport heights.
    static constexpr float MinPoolCoverage = 1.5f;
    // The pool holds at least this many cells (fewer only when the list is shorter).
    static constexpr int MinPoolSize = 10;
    // Cells are recycled once they are this fraction of the viewport's height beyond it.
    static constexpr float RecyclingThreshold = 0.2f;

    RecyclingSystem(orvia::LayoutSettings& layoutSettings, Node* viewport, Node* content)
        : _layoutSettings(&layoutSettings), _viewport(viewport), _content(content) {}
    virtual ~RecyclingSystem() = default;
    RecyclingSystem(const RecyclingSystem&) = delete;
    RecyclingSystem& operator=(const RecyclingSystem&) = delete;

    // The content moved by `direction` since the last call. Returns how far the system moved
    // the content itself (cells and content shifted together, so nothing moves on screen); a
    // drag in progress moves its start by the same amount.
    virtual Vec2 OnValueChangedListener(Vec2 direction) = 0;
    // Gives every cell back to the element pool.
    virtual void Clear() = 0;

    Node* Viewport() const { return _viewport.Get(); }
    Node* Content() const { return _content.Get(); }
    const orvia::LayoutSettings& LayoutSettings() const { return *_layoutSettings; }

protected:
    orvia::LayoutSettings* _layoutSettings;
    Handle<Node> _viewport;
    Handle<Node> _content;
};

}  // namespace orvia
