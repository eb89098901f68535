#pragma once

#include "engine/layout/HorizontalOrVerticalLayoutGroup.h"

namespace orvia {

// Places the children of its node side by side from left to right (right to left with
// reverse arrangement): the item strip of the level screen, rows of buttons, the tab bar.
// Owned by its node; main thread only.
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace orvia
