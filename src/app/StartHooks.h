#pragma once

#include <string>

namespace orvia {

// The services that come up once per process, independently of any scene, in the two moments the
// composition root calls: before the first scene is built (the main-thread object and everything
// that listens to its events: the day-long reload, the active flag, the back key, analytics, the rate prompt) and
// right after it has been built, once the splash has started (the connectivity watch, button
// feedback, screen tracking, the texts). Within one moment no hook relies on another. Shutdown
// stops them again at exit (and between tests). Static; main thread only.
class StartHooks {
public:
    static void RunBeforeFirstScene(std::string persistentDataPath);
    static void RunAfterFirstSceneLoaded();
    static void Shutdown();
};

}  // namespace orvia
