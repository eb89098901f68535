/*
 * Empty overrides let callers use the banner slot without checks.
 */
#include "ads/DummyBanner.h"

namespace orvia {

void DummyBanner::Show() {}

void DummyBanner::Hide() {}

}  // namespace orvia
