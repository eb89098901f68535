#include "save/DataStorage.h"

#include "engine/Log.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <system_error>

namespace orvia {

namespace {

struct StoragePaths {
    std::filesystem::path Root;
    std::filesystem::path Save;
    std::filesystem::path Preview;
    std::filesystem::path Content;
    std::filesystem::path PlayerData;
    std::filesystem::path Banner;
    std::filesystem::path ContentConfig;
};

std::optional<StoragePaths>& Current() {
    static std::optional<StoragePaths> paths;
    return paths;
}

// FIXME: the engine's Paths::DataDir() is meant to own this choice (the same folder for every
// subsystem, --data-dir included); until it exists the storage asks SDL for the user's folder.
std::filesystem::path DefaultRoot() {
    char* pref = SDL_GetPrefPath("Orvia", "HiddenObjects");
    if (!pref) {
        Log::Error("[DataStorage] No user data folder ({}); using the working directory",
                   SDL_GetError());
        return std::filesystem::current_path() / "data";
    }
    std::filesystem::path root(pref);
    SDL_free(pref);
    return root;
}

void CreateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("[DataStorage] Can't create folder {}: {}", folder.string(), error.message());
    }
}

StoragePaths Compute(std::filesystem::path root) {
    StoragePaths paths;
    paths.Root = std::move(root);
    paths.Save = paths.Root / DataStorage::SaveFolderName;
    paths.Preview = paths.Root / DataStorage::ResourcesFolderName / DataStorage::PreviewFolderName;
    paths.Content = paths.Root / DataStorage::ContentFolderName;
    paths.PlayerData = paths.Root / DataStorage::PlayerDataFolderName;
    paths.Banner = paths.Root / DataStorage::BannerFolderName;
    paths.ContentConfig = paths.Root / DataStorage::ContentConfigFileName;
    // The order in which the folders come into being is fixed so that a first start leaves the
    // same tree whatever fails half-way.
    CreateFolder(paths.Save);
    CreateFolder(paths.Preview);
    CreateFolder(paths.PlayerData);
    CreateFolder(paths.Content);
    CreateFolder(paths.Banner);
    return paths;
}

const StoragePaths& Paths() {
    auto& current = Current();
    if (!current) {
        current = Compute(DefaultRoot());
    }
    return *current;
}

std::filesystem::path Named(const std::filesystem::path& folder, std::string_view name,
                            std::string_view extension) {
    std::string file;
    file.reserve(name.size() + extension.size());
    file.append(name).append(extension);
    return folder / file;
}

}  // namespace

void DataStorage::Init() { Paths(); }

void DataStorage::SetDataDirectory(std::filesystem::path root) {
    Current() = Compute(std::move(root));
}

const std::filesystem::path& DataStorage::DataDirectory() { return Paths().Root; }
const std::filesystem::path& DataStorage::SaveDirectory() { return Paths().Save; }
const std::filesystem::path& DataStorage::PreviewDirectory() { return Paths().Preview; }
const std::filesystem::path& DataStorage::ContentDirectory() { return Paths().Content; }
const std::filesystem::path& DataStorage::PlayerDataDirectory() { return Paths().PlayerData; }
const std::filesystem::path& DataStorage::BannerDirectory() { return Paths().Banner; }
const std::filesystem::path& DataStorage::ContentConfigPath() { return Paths().ContentConfig; }

std::filesystem::path DataStorage::RemoteConfigPath() {
    return Paths().Root / RemoteConfigFileName;
}

std::filesystem::path DataStorage::PlayerDataPath() {
    return Paths().PlayerData / PlayerDataFileName;
}

std::filesystem::path DataStorage::LevelProgressPath(std::string_view levelName) {
    return Named(Paths().Save, levelName, ProgressExtension);
}

std::filesystem::path DataStorage::LevelPreviewPath(std::string_view levelName) {
    return Named(Paths().Preview, levelName, PreviewExtension);
}

std::filesystem::path DataStorage::LevelContentPath(std::string_view levelName) {
    return Named(Paths().Content, levelName, BundleExtension);
}

std::filesystem::path DataStorage::BannerPath(std::string_view tag) {
    return Named(Paths().Banner, tag, BannerExtension);
}

}  // namespace orvia
