#pragma once

#include "ui/ViewScene.h"

namespace orvia {

// The entry of the first scene: brings the game's services up in their fixed order (the
// application token, the frame rate, the analytics service's dependency check, the element pool,
// the texts, advertising, the storage folders, sound and music with their settings bound) and
// then, one frame later, loads "Loading" with a plain scene load. A failing step is logged and
// the steps after it are skipped; the game goes on to the loading scene in any case. The back
// action does nothing here. Main thread only.
class SplashScene final : public ViewScene {
public:
    static constexpr const char* LoadingSceneName = "Loading";
    static constexpr int TargetFrameRate = 60;

    // Whether the analytics service reported its dependencies available at start-up.
    static bool IsFirebaseInited() { return _isFirebaseInited; }

    void BackPressed() override {}

    // Forgets the dependency answer (tests).
    static void Reset() { _isFirebaseInited = false; }

protected:
    void OnLoaded() override;

private:
    static Task<> RunSplash();
    // The protected block of the steps; an exception ends it with an error in the log.
    static Task<> InitServices();

    static inline bool _isFirebaseInited = false;
};

}  // namespace orvia
