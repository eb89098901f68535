#pragma once

#include "content/HiddenItem.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/core/Object.h"
#include "ui/Element.h"
#include "ui/IReleasable.h"

#include <string>

namespace orvia {

class Image;
class Node;

// An item object of the playing field: a pooled element over the picture that shows one
// hidden item's sprite and takes taps on its whole rectangle (no transparency test), raising
// Click with the item's id. Subclasses decide how the found and unfound states look and how a
// find is animated. `Effect` is the burst played when the item is claimed.
//
// Lives on the root of its pool template (see the subclasses' Build); owned by its node, taken
// from and returned to the element pool by GameView. Main thread only.
class BaseLevelItem : public Element, public virtual IReleasable, public IPointerClickHandler {
public:
    // The item was tapped: its id.
    Event<const std::string&> Click;

    // The image of the item's own node.
    Image* Icon() const { return _icon.Get(); }
    // The item's own node (its rect is the tappable area).
    Node* Rect() const { return _rect.Get(); }
    const HiddenItem& Resources() const { return _resources; }
    // The claim burst's node (child "Effect"); may be absent in a bare template.
    Node* Effect() const { return _effect.Get(); }

    // Finds Icon, Rect and Effect on the own node.
    void Awake() override;
    // Places and shows the item for its data; empty in the base.
    virtual void OnDataSetted(bool isFounded, Vec2 shift);
    virtual void SetFounded(bool isFounded) = 0;
    // Empties Click and forgets the item's data, so a pooled object keeps no sprite alive.
    void OnRelease() override;

    // Stores the item's data and calls OnDataSetted.
    void SetData(const HiddenItem& resources, bool isFounded, Vec2 shift);
    // The item's id.
    const std::string& Index() const { return _resources.Id(); }
    Node* RectArea() const { return Rect(); }
    // A disabled item takes no taps: they fall through to what lies below it.
    void SetClickable(bool isClickable);
    bool IsClickable() const;

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    // Looks up Icon, Rect and Effect on the own node; Awake does it, and so does SetData for an
    // object that was given data before it first became active.
    void FindParts();
    // Starts the claim burst (if the template has one).
    void PlayEffect();
    // Stops every animation of the item and its burst, leaving values where they are.
    void KillAnimations();

private:
    Handle<Image> _icon;
    Handle<Node> _rect;
    Handle<Node> _effect;
    HiddenItem _resources;
};

}  // namespace orvia
