#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace orvia {

class Graphic;
class ILevelProgress;
class Image;
class Node;
class Text;

// The small progress badge of a level button: hidden for a level never started; for a started
// one a bar filled by the share of items found and the "found/total" count, or a tick instead of
// the count once the level is complete. It follows the progress's Changed event.
//
// Lives on a node of the level button's layout (Build makes its parts), owned by it. The
// progress belongs to its Level: SetData(nullptr), or destroying the badge, lets go of it, and
// the progress must outlive the badge until then. Main thread only.
class ProgressIndicator final : public Component {
public:
    // Fills `node` (its size is the caller's) with the badge's parts and returns the badge.
    static ProgressIndicator* Build(Node& node);

    // The parts a layout made: the bar's fill image, the node shown only for started levels,
    // the tick shown when complete, and the count.
    void SetParts(Image* progress, Node* container, Graphic* icon, Text* text);
    Image* Progress() const { return _progress.Get(); }
    Node* Container() const { return _container.Get(); }
    Graphic* Icon() const { return _icon.Get(); }
    Text* CountText() const { return _text.Get(); }

    // Shows this progress from now on (nothing for null).
    void SetData(ILevelProgress* progress);
    ILevelProgress* Data() const { return _data; }

    // Shows the progress as it is now.
    void Setup();

    void OnDestroy() override;

private:
    void Unsubscribe();

    Handle<Image> _progress;
    Handle<Node> _container;
    Handle<Graphic> _icon;
    Handle<Text> _text;
    ILevelProgress* _data = nullptr;
    SubscriptionId _changed = 0;
    // The numbers the text shows.
    std::int32_t _shownFound = -1;
    std::int32_t _shownTotal = -1;
};

}  // namespace orvia
