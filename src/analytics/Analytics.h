#pragma once

#include "analytics/AnalyticsParams.h"
#include "analytics/IAnalytics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia::AnalyticsCore {

// Whether a tutorial step is also reported as the custom event "Tutorial".
enum class TutorialCustomEvent { Skip, Send };

// The analytics hub: every event of the game passes through here and is handed, unchanged and
// in registration order, to each registered analytics service (IAnalytics). Until the first
// provider is registered the hub is off and events are dropped, not buffered, unless the
// debug overlay (Debug) is on, which lists them anyway. Providers are never unregistered.
//
// Extra parameters (a key and a function) are added to every custom event, or every tutorial
// event, at the moment it is sent; a key that the event already carries is an error.
//
// The hub catches nothing: an exception from an extra-parameter function or a provider ends
// that send, the providers after it in the list miss the event, and the caller of the event
// operation sees the exception.
//
// Static; main thread only. The parameter sets are shared and reused, so two threads must never
// send at once.
class Analytics {
public:
    using ParamFunction = std::function<AnalyticsValue()>;
    // Extra parameters in the order they were first added.
    using ExtraParams = std::vector<std::pair<std::string, ParamFunction>>;

    // Appends the provider (the hub keeps it for the rest of the run) and turns the hub on.
    // A null provider is refused with an error in the log.
    static void RegisterProvider(std::shared_ptr<IAnalytics> analytics);
    static const std::vector<std::shared_ptr<IAnalytics>>& Providers();
    // True once a provider has been registered.
    static bool IsEnabled();

    // An empty function removes the key instead.
    static void AddOrUpdateCustomEventsParam(std::string key, ParamFunction value);
    static void RemoveCustomEventsParam(std::string_view key);
    static void AddOrUpdateTutorialEventsParam(std::string key, ParamFunction value);
    static void RemoveTutorialEventsParam(std::string_view key);
    static const ExtraParams& CustomEventsExtraParams();
    static const ExtraParams& TutorialEventsExtraParams();

    // The set an event without parameters is sent with, emptied before every such event.
    static AnalyticsParams& CachedEventParams();

    // An event without parameters.
    static void SendCustomEvent(std::string_view eventName);
    // The custom extra parameters are added to `param` itself before the providers see it, so a
    // set is sent once and then refilled (AnalyticsEvents::Params is).
    static void SendCustomEvent(std::string_view eventName, AnalyticsParams& param);
    // With TutorialCustomEvent::Send, first the custom event "Tutorial" with "step" and the
    // tutorial extra parameters; then the step itself to every provider.
    static void SendTutorialStep(std::int32_t step, TutorialCustomEvent customEvent);
    static void SetUserData();
    static void SendBufferedEvents();

    // Back to the state of a fresh process: no providers (they are released), no extra
    // parameters, hub off. For tests.
    static void Reset();

private:
    static void Send(std::string_view eventName, AnalyticsParams& param);
    static void AddOrUpdate(ExtraParams& table, std::string key, ParamFunction value);
    static void Remove(ExtraParams& table, std::string_view key);
};

}  // namespace orvia::AnalyticsCore
