#pragma once

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"
#include "engine/widgets/Image.h"
#include "tasks/Task.h"
#include "ui/Element.h"
#include "ui/IReleasable.h"

#include <functional>
#include <memory>

namespace orvia {

class Image;
class Node;

// One icon of the level screen's item strip (HiddenListView): the list icon of an item still to
// find. When the item is found the icon shrinks and fades away, and the strip then lets it go.
//
// Pool template "HiddenListItem" (Build); taken and released by HiddenListView, owned by its
// node. Main thread only.
class HiddenListItem final : public Element, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "HiddenListItem";
    // The icon's square in the strip, canvas units.
    static constexpr float IconSize = 120.0f;
    static constexpr float FoundSeconds = 0.5f;

    // The layout of the pool template: the icon image on the element's own node.
    static void Build(Node& node);

    Image* GetImage() const { return _image.Get(); }
    void SetImage(Image* image) { _image = image; }

    // Shows the sprite at full opacity.
    void SetData(std::shared_ptr<const Sprite> sprite);

    // Shrinks the icon to nothing and fades it out together (cutting short an earlier run), calls
    // `onComplete` when that has finished and then ends with true; ends with false when the
    // animation was cut short (released, run again, or the icon destroyed).
    Task<bool> PlayAnimationFound(std::function<void()> onComplete);
    bool IsAnimating() const { return _animation.IsActive(); }

    void OnRelease() override;

private:
    Handle<Image> _image;
    Sequence _animation;
};

}  // namespace orvia
