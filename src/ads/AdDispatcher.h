#pragma once

#include "ads/ILoader.h"
#include "ads/IPresenter.h"
#include "ads/IVideoDispatcher.h"
#include "platform/IAdsSdk.h"

#include <chrono>
#include <memory>
#include <string>

namespace orvia {

// One full-screen ad unit of the ad network (an interstitial or a rewarded video unit): loads an
// ad when asked and shows it, one at a time. A load and a show each get a short-lived helper of
// the concrete kind (GetLoader, GetPresenter) that listens to the network for as long as the step
// lasts.
//
// While an ad of the unit is on screen (IsShowing) a load answers false and a second show Failed
// at once. A show ends when the network reports the ad closed; when the network never reports it
// on screen (DisplayLimit) or never reports it closed (ShowLimit after it appeared) the show ends
// as Failed instead, so a broken network cannot keep the game waiting. Whatever ends a show —
// also an error — raises Hidden and clears the mark.
//
// Made with std::make_shared (Advertisement keeps it in a slot; the steps keep it alive while
// they run). LoadAsync and ShowAsync may be started on any thread: they switch to the main thread
// first, and everything else runs there.
class AdDispatcher : public IVideoDispatcher, public std::enable_shared_from_this<AdDispatcher> {
public:
    // How long a load may take before it counts as failed.
    static constexpr std::chrono::seconds LoadLimit{10};
    // How long a show waits for the network to put the ad on screen.
    static constexpr std::chrono::seconds DisplayLimit{10};
    // How long an ad may stay on screen before the show gives up waiting for its close.
    static constexpr std::chrono::minutes ShowLimit{10};

    AdDispatcher(std::string id, std::shared_ptr<IAdsSdk> sdk);

    const std::string& ID() const { return _id; }
    bool IsShowing() const { return _isShowing; }

    Task<AdDisplayResult> ShowAsync() override;
    bool IsReady() const override;
    Task<bool> LoadAsync() override;

protected:
    // Whether the network has an ad of this unit ready.
    virtual bool IsLoaded() const = 0;
    virtual std::unique_ptr<ILoader> GetLoader() = 0;
    virtual std::unique_ptr<IPresenter> GetPresenter() = 0;

    IAdsSdk& Sdk() const { return *_sdk; }
    const std::shared_ptr<IAdsSdk>& SdkHandle() const { return _sdk; }

private:
    static Task<AdDisplayResult> Show(std::shared_ptr<AdDispatcher> self);
    static Task<bool> Load(std::shared_ptr<AdDispatcher> self);

    std::string _id;
    std::shared_ptr<IAdsSdk> _sdk;
    bool _isShowing = false;
};

}  // namespace orvia
