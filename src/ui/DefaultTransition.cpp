/*
 * Covers the screen before the switch and uncovers it afterwards, adding no loading of its own.
 */
#include "ui/DefaultTransition.h"

namespace orvia {

Task<> DefaultTransition::StartLoad() { co_await ShowBlocker(false); }

Task<bool> DefaultTransition::LoadProcess() { return Task<bool>::FromResult(true); }

Task<> DefaultTransition::LoadComplete(ViewScene*) { co_await HideBlocker(); }

}  // namespace orvia
