#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"

#include <string>

namespace orvia {

class HintItemButton;
class Image;
class Node;

// The hint veil of the playing field: a dark veil over the picture with a round, soft-edged
// window centred on the hinted item (1.5 times the item's larger side, and never smaller than a
// finger's touch target) that breathes until the hint is taken, and a button in the window that confirms the find (FoundHintClick with the item's
// id; the field turns it into a find, exactly as a tap on the item). Show grows the window and
// fades the veil in, Hide does the opposite and deactivates the panel at the end. The veil takes
// no taps, so the player can still tap any item through it; a direct find hides it too.
//
// Opening and closing are announced through the static PanelOn and PanelOff, which the
// promotional hint button follows. The panel's node sits in the playing field above the item
// objects, inside the scrolled and zoomed content, so the window stays over the item while the
// picture moves; its size follows the item as it is seen in the panel's own units. The field
// (GameView) owns the panel through its node; main thread only.
class HintPanel final : public Component {
public:
    static constexpr float AnimationSeconds = 0.2f;
    static constexpr float VeilOpacity = 0.9f;
    // The window's side against the larger side of the item.
    static constexpr float WindowScale = 1.5f;
    static constexpr float ClosedWindowSize = 1.0f;
    // The breathing of the open window: its size swings to this much larger and back.
    static constexpr float PulseScale = 1.15f;
    static constexpr float PulseSeconds = 0.6f;

    // Some panel was shown or hidden.
    static Event<>& PanelOn();
    static Event<>& PanelOff();

    // The window was tapped while the veil was up: the id of the hinted item.
    Event<const std::string&> FoundHintClick;

    // Fills `node` with the panel's parts (stretched over its parent: the veil, the window and
    // its button, in drawing order) and returns the panel, inactive with a transparent veil.
    static HintPanel* Build(Node& node);

    // The parts a layout made: the window rectangle, the veil image and the window's button
    // (whose node is the button's rectangle).
    void SetParts(Node* rectMask, Image* imageFill, HintItemButton* hintItemButton);
    Node* Mask() const { return _rectMask.Get(); }
    Image* ImageFill() const { return _imageFill.Get(); }
    HintItemButton* ItemButton() const { return _hintItemButton.Get(); }
    Node* RectTransformHintButton() const { return _rectTransformHintButton.Get(); }

    // Deactivates the panel and makes the veil transparent: the state it starts in.
    void Init();
    // Raises PanelOn, puts the window over `itemRect` and opens it.
    void Show(const Node& itemRect, std::string id);
    // Raises PanelOff and closes the window; the panel deactivates when that has finished.
    void Hide();

    bool IsShowed() const { return _isShowed; }
    // The window breathes (from the end of its opening until the veil goes).
    bool IsPulsing() const { return _pulse.IsActive(); }
    // The id of the item the veil points at (the last one shown).
    const std::string& ShowedIndex() const { return _showedIndex; }

    void Start() override;
    void OnDestroy() override;

private:
    void ButtonFoundHintOnClick();
    void Play(float windowSize, float veilOpacity, bool deactivateAtEnd);
    void Pulse(float side);

    Handle<Node> _rectMask;
    Handle<Image> _imageFill;
    Handle<HintItemButton> _hintItemButton;
    Handle<Node> _rectTransformHintButton;
    SubscriptionId _windowClick = 0;
    bool _isShowed = false;
    std::string _showedIndex;
    Sequence _animation;
    Tween _pulse;
};

}  // namespace orvia
