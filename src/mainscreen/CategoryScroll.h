#pragma once

#include "mainscreen/CategoryContainer.h"
#include "mainscreen/SnapScrollView.h"

namespace orvia {

// The main screen carousel's drag area: a SnapScrollView of banner containers, taken from the
// pool's "CategoryContainer" template. It adds nothing to the drag area; it exists so that the
// screen's layout can name the one it uses. Lives on the carousel's scroll object; main thread
// only.
class CategoryScroll final : public SnapScrollView<CategoryContainer> {};

}  // namespace orvia
