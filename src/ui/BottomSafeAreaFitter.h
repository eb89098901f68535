#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace orvia {

class Node;

// Stretches a bottom-anchored element (a bottom bar, the banner's backdrop) down into the
// bottom inset of the safe area, so its background reaches the screen's edge while its top edge
// and contents stay where the layout put them. When created it remembers the element's size and
// anchored position as laid out (so set them before adding the component), and from then on the
// element is the remembered one grown by the inset: half the inset lower, the whole inset taller.
// It applies that once at creation and again on every ScreenUtility::ResolutionChanged while
// enabled; since it always starts from the remembered values, applying again never adds up.
//
// The inset is measured in screen pixels; inside a canvas it is turned into canvas units, so the
// element covers the inset on screen whatever the canvas scale. Lives on the element's node;
// main thread only.
class BottomSafeAreaFitter final : public Component {
public:
    // Re-fits the element to a screen of `screenSize` pixels with the tracked safe area.
    void OnResolutionChanged(Vec2 screenSize);

    // The size and anchored position remembered at creation.
    Vec2 LaidOutSize() const { return _size; }
    Vec2 LaidOutPosition() const { return _position; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Handle<Node> _rect;
    Vec2 _size{0.0f};
    Vec2 _position{0.0f};
    ScopedSubscription<Vec2> _resolutionChanged;
};

}  // namespace orvia
