/*
 * Keeps the providers and extra parameters in one static HubState and passes each call on to the
 * providers in order. A custom event goes through Send, which adds the extra parameters, writes
 * the debug line and then calls the providers. A tutorial step may send such an event before the
 * step itself goes out. Nothing here takes a lock.
 */
#include "analytics/Analytics.h"

#include "analytics/Debug.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace orvia::AnalyticsCore {
namespace {

// Built on first use, so that they outlive anything that reports an event during shutdown.
struct HubState {
    std::vector<std::shared_ptr<IAnalytics>> providers;
    AnalyticsParams cachedEventParams;
    Analytics::ExtraParams customEventsExtraParams;
    Analytics::ExtraParams tutorialEventsExtraParams;
    // Turned on by a registration and off only by Reset.
    bool enabled = false;
    // The debug overlay's message, kept between events so that building it reuses its storage.
    std::string debugMessage;
};

HubState& State() {
    static HubState state;
    return state;
}

}  // namespace

void Analytics::RegisterProvider(std::shared_ptr<IAnalytics> analytics) {
    if (!analytics) {
        Log::Error("[Analytics] Can't register an empty provider");
        return;
    }
    HubState& state = State();
    state.providers.push_back(std::move(analytics));
    state.enabled = true;
}

// This is the live list, so a later registration may reallocate it and invalidate iterators a
// caller still holds.
const std::vector<std::shared_ptr<IAnalytics>>& Analytics::Providers() { return State().providers; }

bool Analytics::IsEnabled() { return State().enabled; }

void Analytics::AddOrUpdateCustomEventsParam(std::string key, ParamFunction value) {
    AddOrUpdate(State().customEventsExtraParams, std::move(key), std::move(value));
}

void Analytics::RemoveCustomEventsParam(std::string_view key) { Remove(State().customEventsExtraParams, key); }

void Analytics::AddOrUpdateTutorialEventsParam(std::string key, ParamFunction value) {
    AddOrUpdate(State().tutorialEventsExtraParams, std::move(key), std::move(value));
}

void Analytics::RemoveTutorialEventsParam(std::string_view key) { Remove(State().tutorialEventsExtraParams, key); }

const Analytics::ExtraParams& Analytics::CustomEventsExtraParams() { return State().customEventsExtraParams; }

const Analytics::ExtraParams& Analytics::TutorialEventsExtraParams() { return State().tutorialEventsExtraParams; }

AnalyticsParams& Analytics::CachedEventParams() { return State().cachedEventParams; }

void Analytics::SendCustomEvent(std::string_view eventName) {
    HubState& state = State();
    if (!state.enabled && !Debug::IsEnabled()) {
        return;
    }
    // Emptied here, not after the send: a provider that threw must not leave its event's
    // parameters behind for the next one.
    state.cachedEventParams.Clear();
    Send(eventName, state.cachedEventParams);
}

void Analytics::SendCustomEvent(std::string_view eventName, AnalyticsParams& param) {
    if (!State().enabled && !Debug::IsEnabled()) {
        return;
    }
    Send(eventName, param);
}

void Analytics::Send(std::string_view eventName, AnalyticsParams& param) {
    HubState& state = State();
    // By index here and below: a parameter function or a provider may change the tables while
    // it runs.
    for (std::size_t i = 0; i < state.customEventsExtraParams.size(); ++i) {
        // The entry is copied because its function may change the table and so move or destroy the
        // original. The size is read anew on each pass: if the second of two functions appends a
        // third entry, that entry still joins this event.
        const auto [key, function] = state.customEventsExtraParams[i];
        param.Add(key, function());
    }
    if (Debug::IsEnabled()) {
        std::string& message = state.debugMessage;
        // An event "Tutorial" with the key "step" and a formatted value of 3 gives "Tutorial:
        // step: 3; ", with the trailing separator kept.
        message.assign(eventName);
        message += ": ";
        for (const auto& [key, value] : param) {
            message += key;
            message += ": ";
            message += AnalyticsParams::FormatValue(value);
            message += "; ";
        }
        Debug::Record(message);
    }
    // With the hub off, an event gets this far only for the debug overlay.
    if (!state.enabled) {
        return;
    }
    for (std::size_t i = 0; i < state.providers.size(); ++i) {
        // This copy of the pointer keeps the provider alive during the call, even if the provider
        // causes a Reset that empties the list.
        const std::shared_ptr<IAnalytics> provider = state.providers[i];
        provider->SendCustomEvent(eventName, param);
    }
}

void Analytics::SendTutorialStep(std::int32_t step, TutorialCustomEvent customEvent) {
    HubState& state = State();
    if (!state.enabled && !Debug::IsEnabled()) {
        return;
    }
    if (customEvent == TutorialCustomEvent::Send) {
        // A local set is used rather than the cached one: a parameter function that sends an event
        // without parameters would clear the cached set while it is being filled. "step" goes in
        // first, then the tutorial extras, and Send adds the custom extras last, so a key must not
        // occur in both tables.
        AnalyticsParams param;
        param.Add("step", step);
        for (std::size_t i = 0; i < state.tutorialEventsExtraParams.size(); ++i) {
            const auto [key, function] = state.tutorialEventsExtraParams[i];
            param.Add(key, function());
        }
        Send("Tutorial", param);
    }
    // With only the overlay on, the "Tutorial" event may have been listed by now, but the step
    // itself goes to providers alone.
    if (!state.enabled) {
        return;
    }
    for (std::size_t i = 0; i < state.providers.size(); ++i) {
        const std::shared_ptr<IAnalytics> provider = state.providers[i];
        provider->SendTutorialStep(step);
    }
}

void Analytics::SetUserData() {
    HubState& state = State();
    // The debug overlay is not consulted here, because this call has no event to list.
    if (!state.enabled) {
        return;
    }
    for (std::size_t i = 0; i < state.providers.size(); ++i) {
        const std::shared_ptr<IAnalytics> provider = state.providers[i];
        provider->SetUserData();
    }
}

void Analytics::SendBufferedEvents() {
    HubState& state = State();
    if (!state.enabled) {
        return;
    }
    for (std::size_t i = 0; i < state.providers.size(); ++i) {
        const std::shared_ptr<IAnalytics> provider = state.providers[i];
        provider->SendBufferedEvents();
    }
}

void Analytics::Reset() {
    HubState& state = State();
    // The providers are released once the hub is already empty, so that one whose destructor
    // reports something finds the hub off.
    std::vector<std::shared_ptr<IAnalytics>> providers = std::move(state.providers);
    state.providers.clear();
    // The debug message needs no reset, since each listed event assigns it afresh.
    state.cachedEventParams.Clear();
    state.customEventsExtraParams.clear();
    state.tutorialEventsExtraParams.clear();
    state.enabled = false;
    providers.clear();
}

// Keeps each key once in the table, using a linear search. Updating keeps the entry's place, so
// the order of parameters is stable: with keys a and b, updating a leaves a, b, while removing a
// and adding it again gives b, a.
void Analytics::AddOrUpdate(ExtraParams& table, std::string key, ParamFunction value) {
    if (!value) {
        Remove(table, key);
        return;
    }
    for (auto& entry : table) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    table.emplace_back(std::move(key), std::move(value));
}

// A key that is not in the table is no error. `key` must not view a string stored in this same
// table, because erase_if moves entries while it is still comparing.
void Analytics::Remove(ExtraParams& table, std::string_view key) {
    std::erase_if(table, [key](const auto& entry) { return entry.first == key; });
}

}  // namespace orvia::AnalyticsCore
