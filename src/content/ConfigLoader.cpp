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
};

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

// What the server's document says, worked out on a worker: parsing a catalogue of thousands of
// levels takes longer than a frame.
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
    // A document the catalogue would refuse is as bad as one that does not parse.
    remote->Error = DataMap::Check(*remote->Config);
    if (remote->Error) {
        remote->Config.reset();
    }
    return remote;
}

// Writes the local copy from the parsed configuration, not from the downloaded bytes: it holds
// exactly the keys the game knows, in their order. Turning thousands of levels into a document
// and writing it takes longer than the rest of the content step, so it runs on a worker while the
// flow goes on. A copy that cannot be written (a full or read-only disk) costs only the fallback
// of a later offline start.
Task<> StoreLocalCopy(std::filesystem::path path, std::shared_ptr<const GameConfig> config) {
    co_await SwitchToThreadPool();
    try {
        Task<> saving = SaveManager::SaveJson(std::move(path), config->ToDocument());
        co_await saving;
    } catch (const SaveFileError& error) {
        Log::Warning("[ConfigLoader] The local copy could not be written: {}", error.what());
    }
}

struct LocalConfig {
    std::optional<GameConfig> Config;
    ConfigError Error;
};

Task<std::unique_ptr<LocalConfig>> FromDocument(nlohmann::json document) {
    co_await SwitchToThreadPool();
    auto local = std::make_unique<LocalConfig>();
    local->Config = GameConfig::FromDocument(document, local->Error);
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

Task<ConfigLoader::ConfigResult> ConfigLoader::LoadConfig(Download download) {
    const std::filesystem::path localPath = DataStorage::ContentConfigPath();
    const std::shared_ptr<Fetched> fetched = co_await download;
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
            TasksUtils::AvoidUnobserved(StoreLocalCopy(localPath, config));
            AnalyticsEvents::RemoteConfigLoaded();
            co_return ConfigResult(LoadResult::Success, std::move(config));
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
        co_return ConfigResult(LoadResult::ContentIssue, nullptr);
    }
    if (!local) {
        Log::Warning("[ConfigLoader] There is no local copy {} either", localPath.string());
        co_return ConfigResult(isRemoteRefused ? LoadResult::ContentIssue : LoadResult::ConnectionLost, nullptr);
    }
    Task<std::unique_ptr<LocalConfig>> converting = FromDocument(std::move(*local));
    const std::unique_ptr<LocalConfig> config = co_await converting;
    if (!config->Config) {
        Log::Error("[ConfigLoader] The local copy {} can't be used: {}", localPath.string(), config->Error.ToString());
        co_return ConfigResult(LoadResult::ContentIssue, nullptr);
    }
    co_return ConfigResult(LoadResult::Success, std::make_shared<const GameConfig>(std::move(*config->Config)));
}

Task<LoadResult> ConfigLoader::LoadContent() { return LoadContent(StartDownload()); }

Task<LoadResult> ConfigLoader::LoadContent(Download download) {
    Task<ConfigResult> loading = LoadConfig(std::move(download));
    const ConfigResult loaded = co_await loading;
    if (loaded.first != LoadResult::Success) {
        co_return loaded.first;
    }
    // DataMap names the key it refused in the log.
    const std::optional<ConfigError> error = DataMap::Init(*loaded.second);
    if (error) {
        co_return LoadResult::ContentIssue;
    }
    AnalyticsEvents::ContentPreloadingStart();
    Task<> preloading = DataMap::Preload();
    co_await preloading;
    co_return LoadResult::Success;
}

}  // namespace orvia
