#pragma once

#include "ads/AdDisplayResult.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TaskCompletionSource.h"
#include "tasks/TimerQueue.h"

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvia::AdNotifications {

// Subscribes to one notification of the ad network for the unit `id`: notifications of other
// units are dropped where they arrive, the unit's own are copied and handed to `action` on the
// main thread (the network may raise them on any thread). The subscription ends with the returned
// guard, which must not outlive the network.
template <typename... Args, typename Action>
ScopedSubscription<const std::string&, Args...> OnMainThread(Event<const std::string&, Args...>& notification,
                                                             std::string id, Action action) {
    return ScopedSubscription<const std::string&, Args...>(
        notification, [id = std::move(id), action = std::move(action)](const std::string& unit, Args... args) {
            if (unit != id) {
                return;
            }
            MainThreadHelper::Run([action, copies = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                std::apply(action, copies);
            });
        });
}

// The state of one show that the network's notifications and the show's time limits share: the
// result the show will end with, and the one time limit armed at a time. Outlives the presenter
// that made it when a notification comes late (it then finds the show over and does nothing).
// Main thread, apart from the time limit, which finishes the show from the timer thread.
struct ShowState {
    TaskCompletionSource<AdDisplayResult> source;
    // What the close reports: a rewarded video's is Canceled until its reward arrives.
    AdDisplayResult result = AdDisplayResult::Success;
    TimerQueue::TimerId limit = 0;

    bool IsOver() const { return source.Task().IsCompleted(); }

    // Ends the show as Failed after `span` unless something ends it first; replaces the limit
    // armed before.
    void Arm(std::chrono::nanoseconds span, std::string message) {
        Disarm();
        limit = TimerQueue::After(span, [source = source, message = std::move(message)] {
            if (source.TrySetResult(AdDisplayResult::Failed)) {
                Log::Warning("{}", message);
            }
        });
    }

    void Disarm() {
        if (limit != 0) {
            TimerQueue::Cancel(std::exchange(limit, 0));
        }
    }
};

}  // namespace orvia::AdNotifications
