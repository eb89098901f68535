#pragma once

#include "engine/layout/HorizontalOrVerticalLayoutGroup.h"

namespace orvia {

// Places the children of its node one below the other from the top (from the bottom with
// reverse arrangement): popups' contents, lists, the level screen's columns.
// Owned by its node; main thread only.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace orvia
