#pragma once

#include "engine/core/Event.h"

namespace orvia {

// The banner at the bottom of the screen: shown while a level is played, hidden otherwise. Loaded
// and LoadFailed report the ad network's fill; IsLoaded says whether a creative has arrived, so
// the level screen keeps the banner's band only then. Main thread.
class IBannerDispatcher {
public:
    virtual ~IBannerDispatcher() = default;

    Event<> Loaded;
    Event<> LoadFailed;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsLoaded() const = 0;

protected:
    IBannerDispatcher() = default;
    IBannerDispatcher(const IBannerDispatcher&) = delete;
    IBannerDispatcher& operator=(const IBannerDispatcher&) = delete;
};

}  // namespace orvia
