/*
 * Turns the network's loaded and load-failed notifications into a single bool task. Both handlers
 * are registered in the constructor, before Execute sends the request, so an answer raised during
 * that request still finds a listener. The first of success, failure and time limit to reach the
 * shared task source decides the outcome.
 */
#include "ads/AdUnitLoader.h"

#include "ads/AdDispatcher.h"
#include "ads/AdNotifications.h"
#include "content/Verbose.h"
#include "tasks/TasksUtils.h"

#include <fmt/format.h>

#include <utility>

namespace orvia {

AdUnitLoader::AdUnitLoader(const AdUnitKind& kind, std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _kind(kind), _id(std::move(id)), _sdk(std::move(sdk)) {
    // Captures copies instead of the loader itself, since a queued handler may run after the
    // loader is gone.
    const auto complete = [source = _taskSource, id = _id, label = kind.label](bool isLoaded) {
        Verbose::Ads().Log(fmt::format("[{0}] {1} Load complete {2}", id, label, isLoaded ? "True" : "False"));
        source.TrySetResult(isLoaded);
    };
    _loaded = AdNotifications::OnMainThread((*_sdk).*(kind.loaded), _id, [complete] { complete(true); });
    _loadFailed = AdNotifications::OnMainThread(
        (*_sdk).*(kind.loadFailed), _id, [complete, id = _id, label = kind.label](AdErrorCode error) {
            Verbose::Ads().LogWarning(fmt::format("[{0}] {1} Load error {2}", id, label, AdErrorCodeName(error)));
            complete(false);
        });
}

AdUnitLoader::~AdUnitLoader() = default;

Task<bool> AdUnitLoader::Execute() {
    TasksUtils::CancelAfter(_taskSource, AdDispatcher::LoadLimit);
    Verbose::Ads().Log("[" + _id + " " + _kind.label + " Load start");
    ((*_sdk).*(_kind.load))(_id);
    return _taskSource.Task();
}

}  // namespace orvia
