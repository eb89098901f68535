#pragma once

#include "ads/AdNotifications.h"
#include "ads/AdUnitKind.h"
#include "ads/IPresenter.h"
#include "platform/IAdsSdk.h"

#include <memory>
#include <string>

namespace orvia {

// One show of one unit: puts the ad of `_id` on screen and ends with the show state's result when
// the network reports it closed, or Failed when it does not appear within
// AdDispatcher::DisplayLimit or stays longer than AdDispatcher::ShowLimit. The base of the
// dispatchers' nested Presenter classes. Main thread.
class AdUnitPresenter : public IPresenter {
public:
    ~AdUnitPresenter() override;
    Task<AdDisplayResult> Execute() override;

protected:
    AdUnitPresenter(const AdUnitKind& kind, std::string id, std::shared_ptr<IAdsSdk> sdk, AdDisplayResult closed);

    const std::shared_ptr<AdNotifications::ShowState>& ShowingTask() const { return _showingTask; }
    const std::string& Id() const { return _id; }
    IAdsSdk& Sdk() const { return *_sdk; }

private:
    const AdUnitKind& _kind;
    std::shared_ptr<AdNotifications::ShowState> _showingTask;
    std::string _id;
    std::shared_ptr<IAdsSdk> _sdk;
    ScopedSubscription<const std::string&> _displayed;
    ScopedSubscription<const std::string&> _hidden;
};

}  // namespace orvia
