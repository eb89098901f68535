#pragma once

#include "content/MaskItem.h"
#include "engine/core/Object.h"
#include "ui/Element.h"
#include "ui/IReleasable.h"

namespace orvia {

class Image;
class Node;

// A piece of scenery (leaves, a cloud) over a vanishing level's picture that partly covers some
// items. It takes no taps: a tap on it reaches the item or the picture below.
//
// Pool template "MaskLevelItem" (Build); taken by GameView after the item objects, so that the
// masks are drawn above them. Main thread only.
class MaskLevelItem final : public Element, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "MaskLevelItem";

    static void Build(Node& node);

    // Shows the mask's sprite at its native size, centred on its position; no rotation.
    void SetData(const MaskItem& maskItem);
    Image* Icon() const { return _icon.Get(); }
    Node* Rect() const { return _rect.Get(); }

    void Awake() override;
    // Drops the sprite, so a pooled mask keeps no texture alive.
    void OnRelease() override;

private:
    Handle<Image> _icon;
    Handle<Node> _rect;
};

}  // namespace orvia
