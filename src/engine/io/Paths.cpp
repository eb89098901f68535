/*
 * Decides where the data and resources folders are and remembers the choice. A getter works out
 * its default on first use and then returns the stored path, until a setter replaces it or, given
 * an empty path, clears it so that the next call looks again. One mutex guards both paths, and the
 * getters return copies, so no reference to the shared state gets out.
 */
#include "engine/io/Paths.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <mutex>
#include <optional>
#include <system_error>

#ifndef ORVIA_SOURCE_RESOURCES
// Without a definition from the build, the last resort is relative to the working folder.
#define ORVIA_SOURCE_RESOURCES "resources"
#endif

namespace orvia {

namespace {

struct State {
    // Guards both paths below, where an empty optional means not decided yet.
    std::mutex mutex;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resourcesDir;
};

State& GetState() {
    static State state;
    return state;
}

// A folder that already exists is no error. A failure is only logged, and the caller keeps the
// path all the same.
void EnsureFolder(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        Log::Error("[Paths] Can't create the data folder {}: {}", dir.string(), error.message());
    }
}

std::filesystem::path DefaultDataDir() {
    char* pref = SDL_GetPrefPath("Orvia", "HiddenObjects");
    if (pref) {
        // The path copies the text, which SDL allocated and which has to go back through SDL_free.
        std::filesystem::path dir(pref);
        SDL_free(pref);
        return dir;
    }
    // Without a home folder there is nowhere per-user to keep saves; the working folder at
    // least keeps the game playable.
    std::error_code error;
    std::filesystem::path fallback = std::filesystem::current_path(error) / "OrviaData";
    Log::Error("[Paths] No preference folder ({}); using {}", SDL_GetError(), fallback.string());
    return fallback;
}

std::filesystem::path DefaultResourcesDir() {
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path besideExecutable = std::filesystem::path(base) / "resources";
        SDL_free(base);
        std::error_code error;
        // Taken only when the folder is really there; otherwise a development build falls through
        // to the source tree's resources.
        if (std::filesystem::is_directory(besideExecutable, error)) {
            return besideExecutable;
        }
    }
    return std::filesystem::path(ORVIA_SOURCE_RESOURCES);
}

}  // namespace

void Paths::SetDataDir(const std::filesystem::path& dir) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (dir.empty()) {
        state.dataDir.reset();
        return;
    }
    EnsureFolder(dir);
    state.dataDir = dir;
}

std::filesystem::path Paths::DataDir() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // The lock is held while the default is worked out, so two threads making the first call get
    // one and the same decision.
    if (!state.dataDir) {
        state.dataDir = DefaultDataDir();
        EnsureFolder(*state.dataDir);
    }
    return *state.dataDir;
}

void Paths::SetResourcesDir(const std::filesystem::path& dir) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (dir.empty()) {
        state.resourcesDir.reset();
    } else {
        state.resourcesDir = dir;
    }
}

std::filesystem::path Paths::ResourcesDir() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.resourcesDir) {
        state.resourcesDir = DefaultResourcesDir();
    }
    return *state.resourcesDir;
}

}  // namespace orvia
