/*
 * Starts the base load loop only if the SDK exists and is initialized; otherwise Start does
 * nothing.
 */
#include "ads/RewardedAdStrategy.h"

#include "ads/Advertisement.h"

namespace orvia {

void RewardedAdStrategy::OnStart() {
    const auto sdk = Advertisement::Sdk();
    if (sdk && sdk->IsInitialized()) {
        RunLoop();
    }
}

void RewardedAdStrategy::OnComplete() { StopObservation(); }

}  // namespace orvia
