#pragma once

#include "mainscreen/BaseBar.h"

namespace orvia {

class CrossPromoButton;
struct CrossPromoItem;

// The row of the maker's other games in the cross-promotion popup: a bar of pooled
// CrossPromoButton elements, one per CrossPromoItem of the promotion list, with nothing added to
// the bar itself. The button and the item come with the popup that uses the bar; include their
// headers before making one. Lives on the row's scene object; main thread only.
class CrossPromoBar final : public BaseBar<CrossPromoButton, CrossPromoItem> {};

}  // namespace orvia
