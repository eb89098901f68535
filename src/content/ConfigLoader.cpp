#include "content/ConfigLoader.h"

#include "analytics/AnalyticsEvents.h"
#include "content/ContentLoadError.h"
#include "content/DataMap.h"
#include "content/RemoteLoadManager.h"
#include "engine/core/Log.h"
#include "save/DataStorage.h"
#include "save/SaveManager.h"
#include "tasks/Awaitables.h"
#include "tasks/TasksUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace orvia {

namespace {

// What the server's document turned out to be.
struct RemoteConfig {
    // The configuration to store; nothing for an empty document or a JSON null.
    std::optional<GameConfig> Config;
    // Why the document is refused; nothing when it is not.
    std::optional<ConfigError> Error;
    // The catalogue built from Config, ready to be put in place, and the preload of its banners,
    // which started while its levels were built.
    std::shared_ptr<DataMap::Catalog> Catalog;
    Task<> Preload;
};

// Builds the catalogue and starts the preload of its banners as soon as they are made.
std::shared_ptr<DataMap::Catalog> BuildAndPreload(const GameConfig& config, ConfigError& error, Task<>& preload) {
    return DataMap::Build(config, error, [&preload](const std::shared_ptr<DataMap::Catalog>& catalog) {
        preload = DataMap::Preload(catalog);
    });
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

bool IsJsonNull(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text == "null";
}

// What the server's document says, and the catalogue built from it, worked out on a worker:
// parsing and building a catalogue of thousands of levels takes longer than a frame.
std::unique_ptr<RemoteConfig> ParseRemote(std::string text) {
    auto remote = std::make_unique<RemoteConfig>();
    if (IsBlank(text) || IsJsonNull(text)) {
        return remote;
    }
    ConfigError error;
    remote->Config = GameConfig::Parse(text, error);
    if (!remote->Config) {
        remote->Error = std::move(error);
        return remote;
    }
    // A document the catalogue refuses is as bad as one that does not parse.
    remote->Catalog = BuildAndPreload(*remote->Config, error, remote->Preload);
    if (!remote->Catalog) {
        remote->Error = std::move(error);
        remote->Config.reset();
    }
    return remote;
}

// Writes the local copy from the parsed configuration, not from the downloaded bytes: it holds
// exactly the keys the game knows, in their order. The write takes its place in the save
// manager's line at once (a later read of the file comes after it); the text of thousands of
// levels is made on the save worker. A copy that cannot be written (a full or read-only disk)
// costs only the fallback of a later offline start.
Task<> StoreLocalCopy(std::filesystem::path path, std::shared_ptr<const GameConfig> config) {
    Task<> saving = SaveManager::SaveText(std::move(path), [config] { return config->ToJson(); });
    try {
        co_await saving;
    } catch (const SaveFileError& error) {
        Log::Warning("[ConfigLoader] The local copy could not be written: {}", error.what());
    }
}

struct LocalConfig {
    std::optional<GameConfig> Config;
    ConfigError Error;
    // Built from Config; nothing when the catalogue refuses it.
    std::shared_ptr<DataMap::Catalog> Catalog;
    Task<> Preload;
};

Task<std::unique_ptr<LocalConfig>> FromDocument(nlohmann::json document) {
    co_await SwitchToThreadPool();
    auto local = std::make_unique<LocalConfig>();
    local->Config = GameConfig::FromDocument(document, local->Error);
    if (local->Config) {
        local->Catalog = BuildAndPreload(*local->Config, local->Error, local->Preload);
    }
    co_return local;
}

}  // namespace

struct ConfigLoader::Fetched {
    LoadResult Result = LoadResult::ServerUnavailable;
    // Set after a successful transfer.
    std::unique_ptr<RemoteConfig> Remote;
};

ConfigLoader::Download ConfigLoader::StartDownload() {
    // Off the main thread from the start, so that the parse follows the transfer at once instead
    // of waiting for the loading flow to ask for it.
    co_await SwitchToThreadPool();
    Task<std::pair<LoadResult, std::string>> download = RemoteLoadManager::LoadBytes(std::string(RemoteConfigName));
    std::pair<LoadResult, std::string> bytes = co_await download;
    auto fetched = std::make_shared<Fetched>();
    fetched->Result = bytes.first;
    if (bytes.first == LoadResult::Success) {
        // The transfer may finish on the network thread, which has other downloads to serve.
        co_await SwitchToThreadPool();
        fetched->Remote = ParseRemote(std::move(bytes.second));
    }
    co_return fetched;
}

Task<ConfigLoader::ConfigResult> ConfigLoader::LoadConfig() { return LoadConfig(StartDownload()); }

namespace {

// The configuration to play on and the catalogue built from it (none when the catalogue refuses
// the configuration).
struct Loaded {
    LoadResult Result = LoadResult::ServerUnavailable;
    std::shared_ptr<const GameConfig> Config;
    std::shared_ptr<DataMap::Catalog> Catalog;
    Task<> Preload;
    // The server's configuration, to be stored as the local copy.
    bool IsToStore = false;
};

Task<Loaded> LoadConfigAndCatalog(ConfigLoader::Download download) {
    constexpr std::string_view RemoteConfigName = ConfigLoader::RemoteConfigName;
    const std::filesystem::path localPath = DataStorage::ContentConfigPath();
    const std::shared_ptr<ConfigLoader::Fetched> fetched = co_await download;
    // Set when the server's document cannot be used: then the local copy is the one to play on,
    // and without one the server is at fault, not the connection.
    bool isRemoteRefused = false;
    if (fetched->Result == LoadResult::Success) {
        RemoteConfig& remote = *fetched->Remote;
        if (remote.Error) {
            isRemoteRefused = true;
            const std::string reason = remote.Error->ToString();
            Log::Warning("[ConfigLoader] The server's {} is refused, the local copy is used: {}", RemoteConfigName,
                         reason);
            ContentLoadError::Report("ContentIssue", RemoteConfigName, reason);
        } else if (remote.Config) {
            auto config = std::make_shared<const GameConfig>(std::move(*remote.Config));
            AnalyticsEvents::RemoteConfigLoaded();
            co_return Loaded{LoadResult::Success, std::move(config), std::move(remote.Catalog),
                             std::move(remote.Preload), true};
        } else {
            AnalyticsEvents::RemoteConfigLoaded();
        }
    } else {
        Log::Info("[ConfigLoader] The server's {} could not be had: {}", RemoteConfigName, LoadResultName(fetched->Result));
        Log::Warning("[ConfigLoader] Unable to load remote config. Load local...");
    }

    if (fetched->Result != LoadResult::Success || isRemoteRefused) {
        AnalyticsEvents::LocalConfigLoaded();
    }
    std::optional<nlohmann::json> local;
    try {
        Task<std::optional<nlohmann::json>> reading = SaveManager::ReadJson<nlohmann::json>(localPath);
        local = co_await reading;
    } catch (const SaveFileError& error) {
        // Left where it is: the next successful fetch replaces it.
        Log::Error("[ConfigLoader] The local copy can't be used: {}", error.what());
        co_return Loaded{LoadResult::ContentIssue, nullptr, nullptr};
    }
    if (!local) {
        Log::Warning("[ConfigLoader] There is no local copy {} either", localPath.string());
        co_return Loaded{isRemoteRefused ? LoadResult::ContentIssue : LoadResult::ConnectionLost, nullptr, nullptr};
    }
    Task<std::unique_ptr<LocalConfig>> converting = FromDocument(std::move(*local));
    const std::unique_ptr<LocalConfig> config = co_await converting;
    if (!config->Config) {
        Log::Error("[ConfigLoader] The local copy {} can't be used: {}", localPath.string(), config->Error.ToString());
        co_return Loaded{LoadResult::ContentIssue, nullptr, nullptr};
    }
    co_return Loaded{LoadResult::Success, std::make_shared<const GameConfig>(std::move(*config->Config)),
                     std::move(config->Catalog), std::move(config->Preload)};
}

}  // namespace

Task<ConfigLoader::ConfigResult> ConfigLoader::LoadConfig(Download download) {
    Task<Loaded> loading = LoadConfigAndCatalog(std::move(download));
    Loaded loaded = co_await loading;
    if (loaded.IsToStore) {
        TasksUtils::AvoidUnobserved(StoreLocalCopy(DataStorage::ContentConfigPath(), loaded.Config));
    }
    co_return ConfigResult(loaded.Result, std::move(loaded.Config));
}

Task<LoadResult> ConfigLoader::LoadContent() { return LoadContent(StartDownload()); }

Task<LoadResult> ConfigLoader::LoadContent(Download download) {
    Task<Loaded> loading = LoadConfigAndCatalog(std::move(download));
    Loaded loaded = co_await loading;
    if (loaded.Result != LoadResult::Success) {
        co_return loaded.Result;
    }
    // Built on a worker with the configuration; DataMap named the key it refused in the log.
    if (!loaded.Catalog) {
        co_return LoadResult::ContentIssue;
    }
    DataMap::Install(std::move(loaded.Catalog));
    AnalyticsEvents::ContentPreloadingStart();
    // Started with the build; a catalogue built without one preloads now.
    Task<> preloading = loaded.Preload.IsValid() ? std::move(loaded.Preload) : DataMap::Preload();
    // The local copy is written once the catalogue and its banners are in, while the screen
    // fades over to the main screen: before, its thousands of levels would take the processors
    // from the build and the preload.
    const auto store = [&loaded] {
        if (loaded.IsToStore) {
            TasksUtils::AvoidUnobserved(StoreLocalCopy(DataStorage::ContentConfigPath(), loaded.Config));
        }
    };
    try {
        co_await preloading;
    } catch (...) {
        store();
        throw;
    }
    store();
    co_return LoadResult::Success;
}

}  // namespace orvia
