#pragma once

#include "engine/core/Object.h"
#include "level/BaseLevelItem.h"

namespace orvia {

class Node;

// The item object of a plain level, whose items are part of the picture: unfound it is an
// invisible rectangle over the item that still takes taps; found it shows the item's found look
// (the sprite) with a pop, and takes no more taps. `_mark` is a debug highlight of unfound items
// ("MarkItems").
//
// Pool template "HiddenLevelItem" (Build); taken by GameView for every item of a plain level.
// Main thread only.
class HiddenLevelItem : public BaseLevelItem {
public:
    static constexpr const char* TemplateName = "HiddenLevelItem";
    // Seconds of the claim animation: fade in, grow to 1.5, shrink back to 1.
    static constexpr float ClaimFadeDuration = 0.1f;
    static constexpr float ClaimPopDuration = 0.25f;
    static constexpr float ClaimPopScale = 1.5f;

    // The layout of the pool template: the item's image, the hidden mark and the burst.
    static void Build(Node& node);
    // The parts of Build without the component, for the templates of subclasses.
    static void BuildParts(Node& node);

    bool IsFounded() const { return _isFounded; }
    // Shows the mark exactly when `isMarked` and the item is not found.
    void SetMarked(bool isMarked);
    bool IsMarked() const;
    Node* Mark() const { return _mark.Get(); }

    void Awake() override;
    void OnDataSetted(bool isFounded, Vec2 shift) override;
    void SetFounded(bool isFounded) override;
    void OnRelease() override;

protected:
    void SetIsFounded(bool isFounded) { _isFounded = isFounded; }
    // Shows or hides the mark for the found state, as SetMarked asked.
    void RefreshMark();
    // Shows the sprite at its native pixel size and sizes the mark to it.
    void ShowSprite();

private:
    Handle<Node> _mark;
    bool _isFounded = false;
    bool _isMarked = false;
};

}  // namespace orvia
