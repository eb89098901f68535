#include "ads/InterstitialDispatcher.h"

#include "content/Verbose.h"
#include "tasks/TasksUtils.h"

#include <fmt/format.h>

#include <utility>

namespace orvia {

// --- Loader ---------------------------------------------------------------------------------

InterstitialDispatcher::Loader::Loader(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _id(std::move(id)), _sdk(std::move(sdk)) {
    const auto complete = [source = _taskSource, id = _id](bool isLoaded) {
        Verbose::Ads().Log(fmt::format("[{0}] Interstitial Load complete {1}", id, isLoaded ? "True" : "False"));
        source.TrySetResult(isLoaded);
    };
    _loaded = AdNotifications::OnMainThread(_sdk->InterstitialLoaded, _id, [complete] { complete(true); });
    _loadFailed = AdNotifications::OnMainThread(_sdk->InterstitialLoadFailed, _id,
                                                [complete, id = _id](AdErrorCode error) {
                                                    Verbose::Ads().LogWarning(fmt::format(
                                                        "[{0}] Interstitial Load error {1}", id, AdErrorCodeName(error)));
                                                    complete(false);
                                                });
}

InterstitialDispatcher::Loader::~Loader() = default;

Task<bool> InterstitialDispatcher::Loader::Execute() {
    TasksUtils::CancelAfter(_taskSource, LoadLimit);
    Verbose::Ads().Log("[" + _id + " Interstitial Load start");
    _sdk->LoadInterstitial(_id);
    return _taskSource.Task();
}

// --- Presenter ------------------------------------------------------------------------------

InterstitialDispatcher::Presenter::Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _showingTask(std::make_shared<AdNotifications::ShowState>()), _id(std::move(id)), _sdk(std::move(sdk)) {
    _displayed = AdNotifications::OnMainThread(_sdk->InterstitialDisplayed, _id, [state = _showingTask, id = _id] {
        if (state->IsOver()) {
            return;
        }
        Verbose::Ads().Log("[" + id + "] Interstitial Show start");
        state->Arm(ShowLimit, fmt::format("[Advertisement] [{}] The interstitial was not closed within {} minutes; "
                                          "the show ends as Failed",
                                          id, ShowLimit.count()));
    });
    _hidden = AdNotifications::OnMainThread(_sdk->InterstitialHidden, _id, [state = _showingTask, id = _id] {
        state->Disarm();
        if (state->source.TrySetResult(state->result)) {
            Verbose::Ads().Log(fmt::format("[{0}] Interstitial Show complete {1}", id, AdDisplayResultName(state->result)));
        }
    });
}

InterstitialDispatcher::Presenter::~Presenter() { _showingTask->Disarm(); }

Task<AdDisplayResult> InterstitialDispatcher::Presenter::Execute() {
    _showingTask->Arm(DisplayLimit, fmt::format("[Advertisement] [{}] The interstitial did not appear within {} s; "
                                                "the show ends as Failed",
                                                _id, DisplayLimit.count()));
    _sdk->ShowInterstitial(_id);
    return _showingTask->source.Task();
}

// --- Dispatcher -----------------------------------------------------------------------------

bool InterstitialDispatcher::IsLoaded() const { return Sdk().IsInterstitialReady(ID()); }

std::unique_ptr<ILoader> InterstitialDispatcher::GetLoader() { return std::make_unique<Loader>(ID(), SdkHandle()); }

std::unique_ptr<IPresenter> InterstitialDispatcher::GetPresenter() {
    return std::make_unique<Presenter>(ID(), SdkHandle());
}

}  // namespace orvia
