#pragma once

#include "ui/ScreenTransition.h"

namespace orvia {

// The switch to "Main" (from the loading scene, the level screen's back button and the level
// end's home button): the loading indicator covers the switch, without a progress bar, and fades
// out only after the main screen has prepared itself (its OpenStart), so the player never sees it
// half built. Made for one switch. Main thread only.
class MainScreenTransition final : public ScreenTransition {
public:
    Task<> StartLoad() override;
    Task<bool> LoadProcess() override;
    Task<> LoadComplete(ViewScene* loadedScene) override;
};

}  // namespace orvia
