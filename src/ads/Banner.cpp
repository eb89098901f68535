/*
 * Ties one banner unit of the ads SDK to the game's banner interface. The constructor subscribes
 * to the load notifications before it creates the banner, so a result reported during creation is
 * not missed. The handlers then set the loaded flag and raise the public events.
 */
#include "ads/Banner.h"

#include "ads/AdNotifications.h"
#include "ads/AdsProjectSettings.h"
#include "ads/Advertisement.h"
#include "content/Verbose.h"
#include "save/PlayerGlobalSettings.h"

#include <fmt/format.h>

#include <utility>

namespace orvia {

Banner::Banner(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _id(std::move(id)), _sdk(std::move(sdk)), _self(std::make_shared<Banner*>(this)) {
    // The handlers capture this weak pointer instead of `this`. Once the banner is destroyed,
    // lock() gives null and a notification still in the queue does nothing.
    const std::weak_ptr<Banner*> self = _self;
    _loaded = AdNotifications::OnMainThread(_sdk->BannerLoaded, _id, [self, id = _id] {
        const std::shared_ptr<Banner*> banner = self.lock();
        if (!banner) {
            return;
        }
        Verbose::Ads().Log("[" + id + "] Banner loaded");
        (*banner)->_isLoaded = true;
        (*banner)->Loaded.Invoke();
    });
    _loadFailed = AdNotifications::OnMainThread(_sdk->BannerLoadFailed, _id, [self, id = _id](AdErrorCode error) {
        const std::shared_ptr<Banner*> banner = self.lock();
        if (!banner) {
            return;
        }
        Verbose::Ads().LogWarning(fmt::format("[{0}] Banner load failed {1}", id, AdErrorCodeName(error)));
        (*banner)->LoadFailed.Invoke();
    });
    _sdk->CreateBanner(_id, BannerPosition::BottomCenter);
    _sdk->SetBannerBackgroundColor(_id, AdsProjectSettings::Instance().BannerColor());
}

Banner::~Banner() = default;

void Banner::Show() {
    // Both settings are read at the moment of the call, and a refused Show is not remembered: when
    // ads come back on, Show has to be called again.
    if (PlayerGlobalSettings::IsAdsOff().Value() || !Advertisement::IsEnabled()) {
        return;
    }
    _sdk->ShowBanner(_id);
}

void Banner::Hide() { _sdk->HideBanner(_id); }

}  // namespace orvia
