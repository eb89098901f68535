#pragma once

#include "ads/AdDispatcher.h"
#include "ads/AdUnitLoader.h"
#include "ads/AdUnitPresenter.h"

#include <memory>
#include <string>

namespace orvia {

// The interstitial ad unit: AdDispatcher on the network's interstitial operations. A show ends
// with Success when the network reports the interstitial closed. Its load and show lines go to
// Verbose::Ads(). Made with std::make_shared; main thread (see AdDispatcher).
class InterstitialDispatcher final : public AdDispatcher {
public:
    static const AdUnitKind Kind;

    // One load of an interstitial of `_id` (AdUnitLoader).
    class Loader final : public AdUnitLoader {
    public:
        Loader(std::string id, std::shared_ptr<IAdsSdk> sdk) : AdUnitLoader(Kind, std::move(id), std::move(sdk)) {}
    };

    // One show of the interstitial of `_id`: Success once it has closed (AdUnitPresenter).
    class Presenter final : public AdUnitPresenter {
    public:
        Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk)
            : AdUnitPresenter(Kind, std::move(id), std::move(sdk), AdDisplayResult::Success) {}
    };

    using AdDispatcher::AdDispatcher;

protected:
    bool IsLoaded() const override;
    std::unique_ptr<ILoader> GetLoader() override;
    std::unique_ptr<IPresenter> GetPresenter() override;
};

}  // namespace orvia
