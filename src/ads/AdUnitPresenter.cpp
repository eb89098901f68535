/*
 * Runs one show as a chain of time limits and notifications that meet in a shared ShowState.
 * Execute arms the limit for appearing and asks for the ad; the displayed notification swaps that
 * for the limit for closing; the hidden one disarms it and completes the task.
 */
#include "ads/AdUnitPresenter.h"

#include "ads/AdDispatcher.h"
#include "content/Verbose.h"
#include "tasks/TasksUtils.h"

#include <fmt/format.h>

#include <utility>

namespace orvia {

AdUnitPresenter::AdUnitPresenter(const AdUnitKind& kind, std::string id, std::shared_ptr<IAdsSdk> sdk,
                                 AdDisplayResult closed)
    : _kind(kind), _showingTask(std::make_shared<AdNotifications::ShowState>()), _id(std::move(id)),
      _sdk(std::move(sdk)) {
    _showingTask->result = closed;
    const std::string label = kind.label;
    _displayed = AdNotifications::OnMainThread((*_sdk).*(kind.displayed), _id, [state = _showingTask, id = _id, label] {
        // A late report must not arm a limit again: the presenter, whose destructor would disarm
        // it, may be gone.
        if (state->IsOver()) {
            return;
        }
        Verbose::Ads().Log("[" + id + "] " + label + " Show start");
        state->Arm(AdDispatcher::ShowLimit,
                   fmt::format("[Advertisement] [{}] The {} ad was not closed within {} minutes; the show ends as Failed",
                               id, label, AdDispatcher::ShowLimit.count()));
    });
    _hidden = AdNotifications::OnMainThread((*_sdk).*(kind.hidden), _id, [state = _showingTask, id = _id, label] {
        state->Disarm();
        if (state->source.TrySetResult(state->result)) {
            Verbose::Ads().Log(fmt::format("[{0}] {1} Show complete {2}", id, label, AdDisplayResultName(state->result)));
        }
    });
}

AdUnitPresenter::~AdUnitPresenter() { _showingTask->Disarm(); }

Task<AdDisplayResult> AdUnitPresenter::Execute() {
    // Armed before the show call: armed after it, this short limit would replace the one set by a
    // displayed notification raised during the call.
    _showingTask->Arm(AdDispatcher::DisplayLimit,
                      fmt::format("[Advertisement] [{}] The {} ad did not appear within {} s; the show ends as Failed",
                                  _id, _kind.label, AdDispatcher::DisplayLimit.count()));
    ((*_sdk).*(_kind.show))(_id);
    return _showingTask->source.Task();
}

}  // namespace orvia
