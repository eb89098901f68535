#pragma once

#include "ads/AdUnitKind.h"
#include "ads/ILoader.h"
#include "platform/IAdsSdk.h"
#include "tasks/TaskCompletionSource.h"

#include <memory>
#include <string>

namespace orvia {

// One load of one unit: asks the network for an ad of `_id` and answers true when it has loaded,
// false when the network reports a failure; cancelled after AdDispatcher::LoadLimit. It listens
// from its creation until it is destroyed. The base of the dispatchers' nested Loader classes.
// Main thread.
class AdUnitLoader : public ILoader {
public:
    ~AdUnitLoader() override;
    Task<bool> Execute() override;

protected:
    AdUnitLoader(const AdUnitKind& kind, std::string id, std::shared_ptr<IAdsSdk> sdk);

private:
    const AdUnitKind& _kind;
    TaskCompletionSource<bool> _taskSource;
    std::string _id;
    std::shared_ptr<IAdsSdk> _sdk;
    ScopedSubscription<const std::string&> _loaded;
    ScopedSubscription<const std::string&, AdErrorCode> _loadFailed;
};

}  // namespace orvia
