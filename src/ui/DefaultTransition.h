#pragma once

#include "ui/ScreenTransition.h"

namespace orvia {

// The switch every scene change without its own transition uses once the loading flow has
// finished (the day-long reload and the debug restart re-enter "Loading" with it): the loading
// indicator covers the switch, without a progress bar, and fades out as soon as the new scene
// is in place; the new scene prepares itself (the loading scene starts its own flow). One object
// serves every such switch, one at a time. Main thread only.
class DefaultTransition final : public ScreenTransition {
public:
    Task<> StartLoad() override;
    Task<bool> LoadProcess() override;
    Task<> LoadComplete(ViewScene* loadedScene) override;
};

}  // namespace orvia
