#pragma once

#include "content/LoadResult.h"
#include "engine/core/Object.h"
#include "ui/ViewScene.h"

#include <stop_token>

namespace orvia {

class LoadingBlocker;

// The entry of "Loading": takes the game from its services to the main screen, and back there
// whenever the loading has to be repeated (the day-long reload, the debug restart). Its entry
// cancels the application token, so whatever the previous run left going stops, and runs the
// load process: the consent popup on the first run, the remote settings and the player data, the
// configuration (the server's copy first, the one on the device when the server cannot be had),
// the catalogue and the banner preload, then "Main" with the main-screen transition. A failed
// load opens the no-internet or the server-error popup and closing it runs the whole process
// again, as often as it takes; so does an unexpected exception inside the process, which would
// otherwise leave the player on this screen for good. The screen shows the game's name and the
// loading indicator with its progress. The back action does nothing here. Main thread only.
class LoadingScene final : public ViewScene {
public:
    static constexpr const char* SceneName = "Loading";
    static constexpr const char* MainSceneName = "Main";

    // A build for a store that asks for tracking permission itself never shows the consent popup.
    static constexpr bool IsAttVersion() { return false; }

    void BackPressed() override {}

    // The connection check, the remote settings (only when the analytics service is up and the
    // internet reachable) and the player data (not awaited).
    static Task<> InitGameData();

    // The indicator this scene shows (tests).
    LoadingBlocker* Indicator() const { return _indicator.Get(); }

    // Progress shown once the game data is in (the bar is full when the content is).
    static constexpr float GameDataProgress = 0.2f;

protected:
    void OnLoaded() override;
    void OnCloseStart() override;

private:
    // The whole process; `self` is gone when the scene was left while it ran, and the process
    // stops when `token` (the application token it started under) has been cancelled.
    static Task<> RunLoadProcess(Handle<LoadingScene> self);
    static Task<> CheckLoadingResult(Handle<LoadingScene> self, std::stop_token token, LoadResult result);
    static void LoadingComplete();
    static void SetProgress(const Handle<LoadingScene>& self, float progress);
    void ShowIndicator();

    Handle<LoadingBlocker> _indicator;
};

}  // namespace orvia
