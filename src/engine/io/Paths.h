#pragma once

#include <filesystem>

namespace orvia {

// Where the game's files live: the persistent data folder (saves, caches, preferences) and the
// read-only resources folder (settings assets, localization, theme, generated art and sounds).
// The data folder is the one given on the command line (--data-dir) or else SDL's per-user
// preference folder for "Orvia"/"HiddenObjects". The resources folder is the one set explicitly,
// else a "resources" folder next to the executable (an installed game), else the source tree's
// (a development build). Set on the main thread during start-up; read from any thread.
class Paths {
public:
    // An empty path returns to the default folder. The folder is created when missing.
    static void SetDataDir(const std::filesystem::path& dir);
    // The persistent data folder; decided (and created) on first use.
    static std::filesystem::path DataDir();

    // An empty path returns to the default lookup.
    static void SetResourcesDir(const std::filesystem::path& dir);
    static std::filesystem::path ResourcesDir();
};

}  // namespace orvia
