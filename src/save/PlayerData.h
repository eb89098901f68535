#pragma once

#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>

namespace orvia {

// The player's own belongings for the whole process: the stock of free hints, kept in
// "PlayerData/PlayerData.bytes" (a PlayerDataProgress record). The loading scene starts Init
// early; a new player gets the remote setting ConfigManager::StartHints. Every change of the count
// is written back at once on a worker (not awaited) and announced through HintsChanged. The count
// is not range-checked here: the hint flow keeps it non-negative.
//
// A damaged or unreadable file never leaves the player without data: a damaged one is set aside
// by the save manager and the player starts over with the start hints; one that cannot be read
// at all (permissions, I/O) gives the start hints for this run without overwriting the file.
// Main thread only, except HintsChanged, which may be subscribed from any thread.
class PlayerData {
public:
    // Loads the file, or creates it with the start hints when there is none. Never fails (its
    // problems are logged), so the caller may drop the task. Does not raise HintsChanged. Does
    // nothing once the data is there.
    static Task<> Init();
    static bool IsInited();

    // The current count; 0, with a warning, before Init has finished.
    static std::int32_t HintsCount();
    // Stores the count, starts saving it and raises HintsChanged with it.
    static void SetHintsCount(std::int32_t value);

    static Event<std::int32_t>& HintsChanged();

    // DataStorage::PlayerDataDirectory() / "PlayerData.bytes".
    static std::filesystem::path SavePath();

    // Forgets the data in memory (the file stays). For tests and a change of data folder.
    static void Unload();
};

}  // namespace orvia
