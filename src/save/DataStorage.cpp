#include "save/DataStorage.h"

#include "engine/Log.h"
#include "engine/Paths.h"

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

const StoragePaths& Storage() {
    auto& current = Current();
    if (!current) {
        current = Compute(Paths::DataDir());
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

void DataStorage::Init() { Storage(); }

void DataStorage::SetDataDirectory(std::filesystem::path root) {
    Current() = Compute(std::move(root));
}

const std::filesystem::path& DataStorage::DataDirectory() { return Storage().Root; }
const std::filesystem::path& DataStorage::SaveDirectory() { return Storage().Save; }
const std::filesystem::path& DataStorage::PreviewDirectory() { return Storage().Preview; }
const std::filesystem::path& DataStorage::ContentDirectory() { return Storage().Content; }
const std::filesystem::path& DataStorage::PlayerDataDirectory() { return Storage().PlayerData; }
const std::filesystem::path& DataStorage::BannerDirectory() { return Storage().Banner; }
const std::filesystem::path& DataStorage::ContentConfigPath() { return Storage().ContentConfig; }

std::filesystem::path DataStorage::RemoteConfigPath() {
    return Storage().Root / RemoteConfigFileName;
}

std::filesystem::path DataStorage::PlayerDataPath() {
    return Storage().PlayerData / PlayerDataFileName;
}

std::filesystem::path DataStorage::LevelProgressPath(std::string_view levelName) {
    return Named(Storage().Save, levelName, ProgressExtension);
}

std::string DataStorage::LevelProgressFile(std::string_view levelName) {
    const std::string& folder = Storage().Save.native();
    std::string file;
    file.reserve(folder.size() + 1 + levelName.size() + ProgressExtension.size());
    file.append(folder);
    if (!file.empty() && file.back() != std::filesystem::path::preferred_separator) {
        file.push_back(std::filesystem::path::preferred_separator);
    }
    file.append(levelName).append(ProgressExtension);
    return file;
}

std::filesystem::path DataStorage::LevelPreviewPath(std::string_view levelName) {
    return Named(Storage().Preview, levelName, PreviewExtension);
}

std::filesystem::path DataStorage::LevelContentPath(std::string_view levelName) {
    return Named(Storage().Content, levelName, BundleExtension);
}

std::filesystem::path DataStorage::BannerPath(std::string_view tag) {
    return Named(Storage().Banner, tag, BannerExtension);
}

}  // namespace orvia
