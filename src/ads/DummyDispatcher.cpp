/*
 * Answers with already finished tasks, so a caller awaiting a load or show continues without
 * waiting.
 */
#include "ads/DummyDispatcher.h"

namespace orvia {

bool DummyDispatcher::IsReady() const { return false; }

Task<bool> DummyDispatcher::LoadAsync() { return Task<bool>::FromResult(false); }

Task<AdDisplayResult> DummyDispatcher::ShowAsync() {
    return Task<AdDisplayResult>::FromResult(AdDisplayResult::NotLoaded);
}

}  // namespace orvia
