#pragma once

#include "level/HiddenLevelItem.h"

namespace orvia {

class Node;

// The item object of a vanishing level, whose items are drawn over the picture: unfound it is
// visible at full size and takes taps; found it pops, moves above the scenery masks, then shrinks
// and fades away, and takes no more taps. A restart brings it back at full size.
//
// Pool template "VanishedLevelItem" (Build); taken by GameView for every item of a vanishing
// level. Main thread only.
class VanishedLevelItem final : public HiddenLevelItem {
public:
    static constexpr const char* TemplateName = "VanishedLevelItem";
    static constexpr float PopDuration = 0.25f;
    static constexpr float HoldDuration = 0.25f;
    static constexpr float VanishDuration = 0.5f;
    static constexpr float PopScale = 1.5f;

    static void Build(Node& node);

    void OnDataSetted(bool isFounded, Vec2 shift) override;
    void SetFounded(bool isFounded) override;
};

}  // namespace orvia
