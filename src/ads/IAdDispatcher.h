#pragma once

#include "engine/core/Event.h"
#include "tasks/Task.h"

namespace orvia {

// One full-screen ad unit as the game sees it: whether an ad is ready, a request to load one, and
// the moments it loads, appears and goes. The events are members of the interface itself, so every
// dispatcher has them whether or not it ever raises them. Dispatchers are read and changed on the
// main thread; their loads and shows switch there themselves, so callers may start them anywhere.
class IAdDispatcher {
public:
    virtual ~IAdDispatcher() = default;

    Event<> Shown;
    Event<> Hidden;
    Event<> Loaded;

    virtual bool IsReady() const = 0;
    // True once an ad is loaded.
    virtual Task<bool> LoadAsync() = 0;

protected:
    IAdDispatcher() = default;
    IAdDispatcher(const IAdDispatcher&) = delete;
    IAdDispatcher& operator=(const IAdDispatcher&) = delete;
};

}  // namespace orvia
