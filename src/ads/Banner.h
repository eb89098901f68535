#pragma once

#include "ads/IBannerDispatcher.h"
#include "platform/IAdsSdk.h"

#include <memory>
#include <string>

namespace orvia {

// The banner ad unit. Creating it sets the network's banner up at the bottom centre of the screen
// in AdsProjectSettings' banner colour; the network's banner notifications for its id reach
// Loaded and LoadFailed on the main thread. Show reaches the network only while ads are on
// (PlayerGlobalSettings::IsAdsOff false) and the ads switch is on (Advertisement::IsEnabled);
// Hide always does. Once a creative has loaded, IsLoaded stays true for the banner's life (the
// network keeps the last creative when a refresh fails).
//
// Advertisement owns it in its banner slot (from the network's start-up, or from the moment ads
// are turned back on, until they are turned off). Main thread.
class Banner final : public IBannerDispatcher {
public:
    Banner(std::string id, std::shared_ptr<IAdsSdk> sdk);
    ~Banner() override;

    const std::string& ID() const { return _id; }

    void Show() override;
    void Hide() override;
    bool IsLoaded() const override { return _isLoaded; }

private:
    std::string _id;
    std::shared_ptr<IAdsSdk> _sdk;
    bool _isLoaded = false;
    // Held weakly by the queued notifications, which may run after the banner has gone.
    std::shared_ptr<Banner*> _self;
    ScopedSubscription<const std::string&> _loaded;
    ScopedSubscription<const std::string&, AdErrorCode> _loadFailed;
};

}  // namespace orvia
