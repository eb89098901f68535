/*
 * Keeps typed values in one map in memory and writes the whole map to a JSON file shortly after it
 * changes. Getters, setters and Save go through Loaded, which on first use reads the file and
 * subscribes the end-of-frame check. A change goes through MarkChanged, which sets the dirty flag
 * and the deadline and raises Changed; CheckDeadline calls Save once the deadline has passed. Save
 * clears the flag only when the write succeeded. The state has no lock, so it relies on being used
 * from one thread.
 */
#include "engine/io/PreferenceStore.h"

#include "engine/io/BoundedJson.h"
#include "engine/io/FileUtil.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/core/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

namespace orvia {

namespace {

constexpr const char* FileName = "prefs.json";
constexpr const char* CorruptCopySuffix = ".corrupt";

using Value = std::variant<int, float, std::string>;
using SteadyTime = IClock::SteadyTime;

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

struct State {
    // The frame event must outlive this state at exit, so it is constructed first.
    State() { FrameEvents::EndOfFrame(); }

    bool isLoaded = false;
    std::filesystem::path file;
    // std::less<> lets find take a string_view without building a std::string for each lookup.
    std::map<std::string, Value, std::less<>> values;
    bool isDirty = false;
    // When the current run of unsaved changes began; it limits how far later changes can push the
    // deadline. Meaningful only while isDirty is set.
    SteadyTime firstChange{};
    SteadyTime deadline{};
    SubscriptionId frameSubscription = 0;
    // Left alone by Unload, so listeners stay subscribed when the store is read again.
    Event<const std::string&> changed;
};

State& GetState() {
    static State state;
    return state;
}

void CheckDeadline();

// Reads the file into `values`; false when it exists but is not a preference document.
bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& values, std::string& reason) {
    std::optional<nlohmann::json> parsed = BoundedJson::ParseText(text, reason);
    if (!parsed) {
        return false;
    }
    const nlohmann::json document = std::move(*parsed);
    if (!document.is_object()) {
        reason = "the document is not an object";
        return false;
    }
    // All three sections are checked before the first is read, so a document of the wrong shape
    // leaves `values` untouched. A missing section is accepted and counts as empty.
    for (const char* section : {"int", "float", "string"}) {
        auto found = document.find(section);
        if (found != document.end() && !found->is_object()) {
            reason = std::string("section \"") + section + "\" is not an object";
            return false;
        }
    }
    // One bad entry costs only its own key; the rest of the document still loads.
    const auto skip = [](const std::string& key, const char* section) {
        Log::Error("[PreferenceStore] {}: key \"{}\" is not a valid {}; dropped", FileName, key, section);
    };
    // The sections fill one map in turn, so a key found in several keeps the last valid value: "a"
    // as the int 1 and as the string "x" ends up as "x".
    if (auto ints = document.find("int"); ints != document.end()) {
        for (const auto& [key, item] : ints->items()) {
            if (item.is_number_integer() && item.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                item.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
                values[key] = item.get<int>();
            } else {
                skip(key, "int");
            }
        }
    }
    if (auto floats = document.find("float"); floats != document.end()) {
        for (const auto& [key, item] : floats->items()) {
            if (item.is_number()) {
                values[key] = item.get<float>();
            } else if (item.is_null()) {
                // JSON has no NaN or infinity; the writer turns them into null.
                values[key] = std::numeric_limits<float>::quiet_NaN();
            } else {
                skip(key, "float");
            }
        }
    }
    if (auto strings = document.find("string"); strings != document.end()) {
        for (const auto& [key, item] : strings->items()) {
            if (item.is_string()) {
                values[key] = item.get<std::string>();
            } else {
                skip(key, "string");
            }
        }
    }
    return true;
}

// Returns the state with the file read in; the work is done on the first call and again after
// Unload. A missing or unreadable file gives an empty store.
State& Loaded() {
    State& state = GetState();
    if (state.isLoaded) {
        return state;
    }
    // Set before anything else, so that a call back into the store from a step below would get the
    // state instead of starting a second load.
    state.isLoaded = true;
    // The path is fixed at this moment: a later change of the data folder has no effect on the
    // store until Unload.
    state.file = Paths::DataDir() / FileName;
    state.values.clear();
    state.isDirty = false;
    state.frameSubscription = FrameEvents::EndOfFrame().Subscribe([] { CheckDeadline(); });

    const auto text = FileUtil::ReadFile(state.file);
    if (!text) {
        return state;
    }
    std::string reason;
    if (!Parse(*text, state.values, reason)) {
        state.values.clear();
        std::filesystem::path copy = state.file;
        copy += CorruptCopySuffix;
        // Writes the bytes already read, replacing an earlier copy. The dirty flag stays clear, so
        // the corrupt file itself is not overwritten before some value changes.
        const bool isCopied = FileUtil::WriteFileAtomic(copy, *text);
        Log::Error("[PreferenceStore] {} is corrupt ({}); starting empty{}", state.file.string(), reason,
                   isCopied ? ", a copy is kept as " + copy.filename().string() : std::string());
    }
    return state;
}

// Starts or extends the wait for a save. With a change every half second from time 0, the deadline
// moves to 1.0, 1.5, 2.0 and so on, until the change at 4.5 gives min(5.5, 5.0) = 5.0. Without
// that cap, steady changes would put the save off for as long as they went on.
void MarkChanged(State& state, const std::string& key) {
    const SteadyTime now = Time::Clock().SteadyNow();
    if (!state.isDirty) {
        state.isDirty = true;
        state.firstChange = now;
    }
    state.deadline = std::min(now + Seconds(PreferenceStore::SaveDelaySeconds),
                              state.firstChange + Seconds(PreferenceStore::MaxSaveDelaySeconds));
    // Raised last, so that a listener already finds the new value and the pending save in place.
    state.changed.Invoke(key);
}

// Setting an equal value of the same type is not a change: no event and no save. A value of
// another type replaces the old one, so SetInt on a key that held a text discards the text. A NaN
// never equals itself, so setting it again counts as a change each time.
template <typename T, typename V>
void SetValue(std::string_view key, V&& value) {
    State& state = Loaded();
    auto found = state.values.find(key);
    if (found != state.values.end()) {
        if (const T* current = std::get_if<T>(&found->second); current && *current == value) {
            return;
        }
        found->second = T(std::forward<V>(value));
        MarkChanged(state, found->first);
        return;
    }
    auto [inserted, _] = state.values.emplace(std::string(key), T(std::forward<V>(value)));
    MarkChanged(state, inserted->first);
}

// Null both for a missing key and for a key that holds another type, which is how the getters come
// to their default. The pointer leads into the map, so it has to be used before the key is set or
// deleted.
template <typename T>
const T* Find(std::string_view key) {
    State& state = Loaded();
    auto found = state.values.find(key);
    return found == state.values.end() ? nullptr : std::get_if<T>(&found->second);
}

// The type held in the variant picks the section, and that is how a value's type survives the next
// load. Empty sections are written too.
std::string Serialise(const State& state) {
    nlohmann::json document = nlohmann::json::object();
    document["int"] = nlohmann::json::object();
    document["float"] = nlohmann::json::object();
    document["string"] = nlohmann::json::object();
    for (const auto& [key, value] : state.values) {
        if (const int* i = std::get_if<int>(&value)) {
            document["int"][key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            document["float"][key] = *f;
        } else {
            document["string"][key] = std::get<std::string>(value);
        }
    }
    // Texts are whatever the game stored; invalid UTF-8 is replaced rather than refusing to save.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Uses GetState rather than Loaded, so that the check at a frame's end does not itself read the
// file. A dirty store has been loaded already.
void CheckDeadline() {
    State& state = GetState();
    if (state.isDirty && Time::Clock().SteadyNow() >= state.deadline) {
        PreferenceStore::Save();
    }
}

}  // namespace

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { SetValue<int>(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { SetValue<float>(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    SetValue<std::string>(key, value);
}

// True whatever the type, so a typed getter may still return its default for a key that exists.
bool PreferenceStore::HasKey(std::string_view key) {
    State& state = Loaded();
    return state.values.find(key) != state.values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    State& state = Loaded();
    auto found = state.values.find(key);
    if (found == state.values.end()) {
        return;
    }
    // Copied because erase destroys the node that holds the key, while MarkChanged still has to
    // pass it to the listeners.
    const std::string removed = found->first;
    state.values.erase(found);
    MarkChanged(state, removed);
}

void PreferenceStore::DeleteAll() {
    State& state = Loaded();
    // The values are moved aside before the first event, so listeners see an empty store from the
    // start, and a value they set meanwhile stays. The clear is needed because a moved-from map is
    // not guaranteed to be empty.
    auto removed = std::move(state.values);
    state.values.clear();
    for (const auto& [key, value] : removed) {
        MarkChanged(state, key);
    }
}

bool PreferenceStore::Save() {
    State& state = Loaded();
    if (!state.isDirty) {
        return true;
    }
    std::error_code error;
    if (!FileUtil::WriteFileAtomic(state.file, Serialise(state), error)) {
        // Retry later rather than every frame: a full disk does not clear up within a frame.
        state.firstChange = Time::Clock().SteadyNow();
        // The dirty flag stays set, so CheckDeadline tries again after five seconds. A new change
        // in the meantime can bring that forward to one second after the change.
        state.deadline = state.firstChange + Seconds(MaxSaveDelaySeconds);
        SaveFailed().Invoke(error);
        return false;
    }
    state.isDirty = false;
    return true;
}

// Does not load the file: a store that has not been read has nothing unsaved.
bool PreferenceStore::HasUnsavedChanges() { return GetState().isDirty; }

void PreferenceStore::OnPause() { Save(); }

void PreferenceStore::OnQuit() { Save(); }

// Subscribing does not load the file either.
Event<const std::string&>& PreferenceStore::Changed() { return GetState().changed; }

Event<std::error_code>& PreferenceStore::SaveFailed() {
    static Event<std::error_code> failed;
    return failed;
}

std::filesystem::path PreferenceStore::FilePath() { return Loaded().file; }

// Unsubscribing keeps the frame check single: Loaded subscribes anew on the next use, and a
// leftover subscription would run the check twice a frame.
void PreferenceStore::Unload() {
    State& state = GetState();
    FrameEvents::EndOfFrame().Unsubscribe(state.frameSubscription);
    state.frameSubscription = 0;
    state.values.clear();
    state.isDirty = false;
    state.isLoaded = false;
    state.file.clear();
}

}  // namespace orvia
