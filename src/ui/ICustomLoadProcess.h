#pragma once

#include "tasks/Task.h"

namespace orvia {

class ViewScene;

// A scene switch with its own presentation and its own loading (the screen transitions): UIManager
// calls StartLoad before the old scene goes, LoadProcess while the new scene loads, and
// LoadComplete once the new scene is in place. Made per switch by whoever opens the scene and
// kept alive by UIManager until the switch is over; main thread only.
class ICustomLoadProcess {
public:
    virtual ~ICustomLoadProcess() = default;

    // Runs before the scene is loaded (covers the screen, for instance).
    virtual Task<> StartLoad() = 0;
    // Runs at the same time as the scene load; false fails the switch, and the scene that was
    // left is loaded again.
    virtual Task<bool> LoadProcess() = 0;
    // Runs after the new scene (or, after a failure, the old one again) is in place.
    virtual Task<> LoadComplete(ViewScene* loadedScene) = 0;
};

}  // namespace orvia
