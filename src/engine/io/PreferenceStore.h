#pragma once

#include "engine/core/Event.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

namespace orvia {

// The engine's key-value store for player choices and small flags (volumes, tutorial done,
// scheduled notification ids): integers, floats and texts under string keys. Values live in
// memory and reach "<data folder>/prefs.json" by an atomic replace: on Save(), when the
// application pauses or quits (it calls OnPause/OnQuit), and about a second after the last change
// (at most five seconds after the first unsaved one), checked at the end of every frame against
// the steady clock, so paused game time does not hold a save back. A key holds one type at a time;
// reading it as another type gives the default. A file that cannot be parsed is logged, copied to
// "prefs.json.corrupt" and left in place until the next change overwrites it; the store starts
// empty. The file is read on first use, from the data folder of that moment. Main thread only.
class PreferenceStore {
public:
    static constexpr double SaveDelaySeconds = 1.0;
    static constexpr double MaxSaveDelaySeconds = 5.0;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the file now if anything changed since the last write. False when the write failed
    // (the values stay in memory and the save is retried a few seconds later).
    static bool Save();
    static bool HasUnsavedChanges();

    // The application's pause and quit notifications: both write pending changes at once.
    static void OnPause();
    static void OnQuit();

    // Raised with the key after a value was set to something new or deleted (DeleteAll raises it
    // once per key it removed).
    // Raised on the thread that saved (the main thread) each time a save fails, with the
    // system's reason; the store keeps its values and tries again later.
    static Event<std::error_code>& SaveFailed();
    static Event<const std::string&>& Changed();

    // The file the store reads and writes.
    static std::filesystem::path FilePath();

    // Forgets the values in memory without saving and stops the frame check; the next use reads
    // the file again. For tests and for a change of data folder.
    static void Unload();
};

}  // namespace orvia
