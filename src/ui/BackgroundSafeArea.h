#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/layout/VerticalLayoutGroup.h"

namespace orvia {

class Node;

// Which edge of the level screen a background piece covers.
enum class BGType {
    Top = 0,
    Bottom = 1,
};

// A background piece of the level screen that fills the band between the screen's layout and
// the screen edge: the top piece starts where the reference rect ends, the bottom piece ends
// where the reference rect starts and grows by the bottom spacing the level screen computed for
// the safe area. The level screen calls OnRefresh after laying itself out; each call adds the
// offset again, so it calls it once per layout of a fresh screen. Lives on the background's
// node; main thread only.
class BackgroundSafeArea final : public Component {
public:
    BGType Type() const { return _bGType; }
    void SetType(BGType type) { _bGType = type; }
    // Kept for the level screen's layout; the fitting itself does not use it.
    VerticalLayoutGroup* VerticalLayout() const { return _verticalLayout.Get(); }
    void SetVerticalLayout(VerticalLayoutGroup* layout) { _verticalLayout = Handle<VerticalLayoutGroup>(layout); }

    // Top: the minimum anchor's y becomes the maximum anchor's y of `rect`. Bottom: the maximum
    // anchor's y becomes the minimum anchor's y of `rect`, and the height grows by `offset`.
    // The x of the anchors stays.
    void OnRefresh(const Node& rect, float offset);

    void OnEnable() override;

private:
    BGType _bGType = BGType::Top;
    Handle<VerticalLayoutGroup> _verticalLayout;
    Handle<Node> _rectTransform;
};

}  // namespace orvia
