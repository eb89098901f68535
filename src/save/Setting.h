#pragma once

#include "engine/core/Event.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvia {

// A player choice of type T that lives in the engine's preference store under a key and tells
// whoever watches it when it changes. Observers are called in the order they were added, each
// with the new value, and then Changed is raised; a value that the subclass does not take as a
// change (HandleValue answers false) stores nothing and notifies nobody.
//
// The subclasses (BoolSetting, FloatSetting) load the stored value when they are made and decide
// what counts as a change. The process-wide settings are owned by PlayerGlobalSettings.
// Main thread only (the preference store is); Changed may be subscribed from any thread.
template <typename T>
class Setting {
public:
    using Observer = std::function<void(T)>;
    // Identifies one AddObserver registration for RemoveObserver.
    using ObserverId = std::uint64_t;

    virtual ~Setting() = default;
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    // Raised after every accepted change, after the observers.
    Event<T>& Changed() { return _changed; }

    const std::string& Key() const { return _key; }
    T Value() const { return _value; }

    void SetValue(T value) {
        if (!HandleValue(value)) {
            return;
        }
        _value = value;
        // A snapshot, so that an observer may add or remove observers while being notified; one
        // removed during this round is not called any more.
        const auto observers = _observers;
        for (const auto& observer : observers) {
            if (observer->isRegistered && observer->func) {
                observer->func(value);
            }
        }
        _changed.Invoke(value);
    }

    // Appends `func` and calls it at once with the current value, so a view shows the setting
    // without waiting for a change. An empty function is kept in the list but never called.
    ObserverId AddObserver(Observer func) {
        auto entry = std::make_shared<ObserverEntry>(ObserverEntry{++_lastObserverId, std::move(func), true});
        _observers.push_back(entry);
        if (entry->func) {
            entry->func(_value);
        }
        return entry->id;
    }

    // Removes that registration; nothing for an id that is not (or no longer) registered.
    void RemoveObserver(ObserverId id) {
        const auto it = std::find_if(_observers.begin(), _observers.end(),
                                     [id](const auto& entry) { return entry->id == id; });
        if (it != _observers.end()) {
            (*it)->isRegistered = false;
            _observers.erase(it);
        }
    }

    std::size_t ObserverCount() const { return _observers.size(); }

protected:
    Setting(std::string key, T defaultValue) : _key(std::move(key)), _value(defaultValue) {}

    // Decides whether `value` is a change from the current value and, if so, persists it.
    virtual bool HandleValue(T value) = 0;

    struct ObserverEntry {
        ObserverId id;
        Observer func;
        bool isRegistered;
    };

    Event<T> _changed;
    std::string _key;
    std::vector<std::shared_ptr<ObserverEntry>> _observers;
    T _value;
    ObserverId _lastObserverId = 0;
};

}  // namespace orvia
