#include "save/PlayerData.h"

#include "app/ConfigManager.h"
#include "engine/core/Log.h"
#include "save/DataStorage.h"
#include "save/PlayerDataProgress.h"
#include "save/SaveManager.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"

#include <optional>

namespace orvia {

namespace {

std::optional<PlayerDataProgress>& Data() {
    static std::optional<PlayerDataProgress> data;
    return data;
}

// The file is there but could not be read this run (not damaged: an I/O error). It may well be
// fine once the device lets us read it again, so nothing of this run is written over it.
bool& IsFileUnreadable() {
    static bool unreadable = false;
    return unreadable;
}

void StartSave() {
    if (IsFileUnreadable()) {
        Log::Warning("[PlayerData] Hint count not saved: {} could not be read and is kept as it is",
                     PlayerData::SavePath().filename().string());
        return;
    }
    TasksUtils::AvoidUnobserved(SaveManager::SaveAsync(PlayerData::SavePath(), *Data()));
}

}  // namespace

Task<> PlayerData::Init() {
    if (Data()) {
        co_return;
    }
    const std::filesystem::path path = SavePath();
    std::optional<PlayerDataProgress> read;
    IsFileUnreadable() = false;
    try {
        read = co_await SaveManager::ReadAsync<PlayerDataProgress>(path);
    } catch (const OperationCanceledException&) {
        // The application is closing; nothing to set up any more.
        co_return;
    } catch (const std::exception& error) {
        Log::Error("[PlayerData] {}; the start hints are used for this run", error.what());
        IsFileUnreadable() = true;
    }
    if (Data()) {
        // The count was set while the file was being read; that value is newer.
        co_return;
    }
    if (read) {
        Data() = *read;
        co_return;
    }
    Data() = PlayerDataProgress{ConfigManager::StartHints()};
    Log::Info("[PlayerData] New player with {} hints", Data()->HintCount);
    if (IsFileUnreadable()) {
        co_return;
    }
    try {
        co_await SaveManager::SaveAsync(path, *Data());
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& error) {
        // The count stays in memory; the next change tries the file again.
        Log::Error("[PlayerData] {}", error.what());
    }
}

bool PlayerData::IsInited() { return Data().has_value(); }

std::int32_t PlayerData::HintsCount() {
    if (!Data()) {
        Log::Warning("[PlayerData] Hints read before PlayerData.Init finished");
        return 0;
    }
    return Data()->HintCount;
}

void PlayerData::SetHintsCount(std::int32_t value) {
    if (!Data()) {
        Log::Warning("[PlayerData] Hints set before PlayerData.Init finished");
        Data().emplace();
    }
    Data()->HintCount = value;
    StartSave();
    HintsChanged().Invoke(value);
}

Event<std::int32_t>& PlayerData::HintsChanged() {
    static Event<std::int32_t> event;
    return event;
}

std::filesystem::path PlayerData::SavePath() { return DataStorage::PlayerDataPath(); }

void PlayerData::Unload() {
    Data().reset();
    IsFileUnreadable() = false;
}

}  // namespace orvia
