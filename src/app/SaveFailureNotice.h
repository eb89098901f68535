#pragma once

#include <chrono>

namespace orvia {

// Keeps the game going when its saves fail (a full disk, a read-only data folder): it tells the
// player once a run, with SaveErrorPopup and the reason, that progress cannot be saved, and while
// writes are kept failed it retries them every RetryInterval of game time, so that what is in
// memory reaches the disk as soon as there is room again. Play itself never waits for it.
//
// Static, started by the start hooks after the first scene has loaded. Main thread only.
class SaveFailureNotice {
public:
    static constexpr std::chrono::seconds RetryInterval{10};

    static void Init();
    static void Shutdown();
    // The player has been told in this run.
    static bool HasTold();

private:
    static void OnUpdate();
};

}  // namespace orvia
