#pragma once

#include "mainscreen/BaseBar.h"
#include "services/CrossPromoButton.h"
#include "services/CrossPromoItem.h"

namespace orvia {

// The list of the maker's other games in the cross-promotion popup: a bar of pooled
// CrossPromoButton elements, one per CrossPromoItem of the promotion list, in list order, with
// nothing added to the bar itself (its container is the popup's column). Lives on the list's scene
// object; main thread only.
class CrossPromoBar final : public BaseBar<CrossPromoButton, CrossPromoItem> {};

}  // namespace orvia
