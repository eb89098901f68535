#pragma once

#include "platform/IAdsSdk.h"

#include <string>
#include <string_view>

namespace orvia {

// What the interstitial and the rewarded unit's steps differ in: the network's operations and
// notifications of their kind, and the word their log lines use ("Interstitial", "Rewarded").
struct AdUnitKind {
    const char* label;
    void (IAdsSdk::*load)(std::string_view);
    void (IAdsSdk::*show)(std::string_view);
    Event<const std::string&> IAdsSdk::*loaded;
    Event<const std::string&, AdErrorCode> IAdsSdk::*loadFailed;
    Event<const std::string&> IAdsSdk::*displayed;
    Event<const std::string&> IAdsSdk::*hidden;
};

}  // namespace orvia
