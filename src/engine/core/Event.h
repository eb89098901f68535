#pragma once

#include "engine/core/BlockPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orvia {

// Identifies one subscription of an event, for Unsubscribe. Zero is never handed out.
using SubscriptionId = std::uint64_t;

// A multicast notification: handlers subscribe and unsubscribe from any thread, raising it
// with no subscribers does nothing. Invoke works on a snapshot of the handler list, so a
// handler may subscribe or unsubscribe (itself or others) while the event is being raised, and
// raising allocates nothing; nor does subscribing a handler that std::function keeps inline (a
// lambda that captures a pointer or two), once the pool has blocks of its size.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionId Subscribe(Handler handler) {
        if (!handler) {
            return 0;
        }
        std::lock_guard lock(_mutex);
        auto next = _handlers ? MakePooledShared<List>(*_handlers) : MakePooledShared<List>();
        const SubscriptionId id = ++_lastId;
        next->push_back({id, MakePooledShared<Handler>(std::move(handler))});
        _handlers = std::move(next);
        return id;
    }

    // Does nothing for an id that is not (or no longer) subscribed.
    void Unsubscribe(SubscriptionId id) {
        if (id == 0) {
            return;
        }
        std::lock_guard lock(_mutex);
        if (!_handlers) {
            return;
        }
        auto next = MakePooledShared<List>();
        next->reserve(_handlers->size());
        for (const auto& entry : *_handlers) {
            if (entry.id != id) {
                next->push_back(entry);
            }
        }
        _handlers = next->empty() ? nullptr : std::move(next);
    }

    SubscriptionId operator+=(Handler handler) { return Subscribe(std::move(handler)); }
    void operator-=(SubscriptionId id) { Unsubscribe(id); }

    void Clear() {
        std::lock_guard lock(_mutex);
        _handlers.reset();
    }

    bool HasSubscribers() const {
        std::lock_guard lock(_mutex);
        return _handlers && !_handlers->empty();
    }

    std::size_t SubscriberCount() const {
        std::lock_guard lock(_mutex);
        return _handlers ? _handlers->size() : 0;
    }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _handlers;
        }
        if (!snapshot) {
            return;
        }
        for (const auto& entry : *snapshot) {
            (*entry.handler)(args...);
        }
    }

    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry {
        SubscriptionId id;
        std::shared_ptr<Handler> handler;
    };
    // The lists are remade at every change: their blocks come from the pool, as elements that
    // subscribe when they are bound and unsubscribe when they are rebound do it all the time.
    using List = std::vector<Entry, BlockPoolAllocator<Entry>>;

    mutable std::mutex _mutex;
    std::shared_ptr<const List> _handlers;
    SubscriptionId _lastId = 0;
};

// Unsubscribes from an event when it goes out of scope; for objects whose handlers must not
// outlive them. The event itself must outlive the guard (static events do).
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : _event(&event), _id(event.Subscribe(std::move(handler))) {}
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& other) noexcept { *this = std::move(other); }
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _event = std::exchange(other._event, nullptr);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }

    void Reset() {
        if (_event) {
            _event->Unsubscribe(_id);
        }
        _event = nullptr;
        _id = 0;
    }

private:
    Event<Args...>* _event = nullptr;
    SubscriptionId _id = 0;
};

}  // namespace orvia
