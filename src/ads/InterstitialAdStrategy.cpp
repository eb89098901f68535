#include "ads/InterstitialAdStrategy.h"

namespace orvia {

bool InterstitialAdStrategy::IsInterstitialAvailable() {
    // No ad network, so no interstitial could be shown whatever the rules say.
    return false;
}

}  // namespace orvia
