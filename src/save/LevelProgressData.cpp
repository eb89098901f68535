/*
 * Holds a level's found flags in item order and turns them into a MessagePack record and back. The
 * constructor and FromRecord both fill Map through Set, so a repeated id ends up as one entry at
 * its first place. Set and Find go through Lookup, which answers from _index, a cache of positions
 * rebuilt when its size differs from Map's. ToRecord writes the keys that FromRecord checks in
 * turn, and the first fault found there ends decoding with a message and no data.
 */
#include "save/LevelProgressData.h"

#include "engine/io/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <limits>

namespace orvia {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* TypeKey = "Type";
constexpr const char* FieldsKey = "Fields";
constexpr const char* MapKey = "Map";
constexpr const char* ContentVersionKey = "ContentVersion";
constexpr const char* DateStartedKey = "DateStarted";

// Any part finer than a millisecond is cut off toward zero, so a start time read back can differ
// slightly from the one held before saving.
std::int64_t ToMilliseconds(IClock::WallTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

IClock::WallTime FromMilliseconds(std::int64_t ms) {
    return IClock::WallTime(
        std::chrono::duration_cast<IClock::WallTime::duration>(std::chrono::milliseconds(ms)));
}

// Integers arrive signed or unsigned depending on how MessagePack packed them.
std::optional<std::int64_t> ReadInteger(const Json& value) {
    // The unsigned case goes first because is_number_integer is true for unsigned values as well;
    // 9223372036854775808, one past the signed maximum, would otherwise wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

}  // namespace

LevelProgressData::LevelProgressData(const std::vector<std::string>& itemIds,
                                     std::int32_t contentVersion)
    : ContentVersion(contentVersion) {
    Map.reserve(itemIds.size());
    for (const auto& id : itemIds) {
        Set(id, false);
    }
}

void LevelProgressData::Reset() {
    for (auto& entry : Map) {
        entry.IsFound = false;
    }
}

// The pointer returned aims into Map and may go stale when Set appends an entry. Even a const
// look-up may rebuild _index, so one object must not be searched from two threads at once.
const LevelProgressEntry* LevelProgressData::Lookup(std::string_view id) const {
    if (_index.size() != Map.size()) {
        _index.clear();
        for (std::size_t i = 0; i < Map.size(); ++i) {
            // emplace keeps the first position of a repeated id: ids a, a, b give two keys for
            // three entries, so the sizes stay different and each look-up rebuilds the index while
            // that lasts.
            _index.emplace(Map[i].Id, i);
        }
    }
    if (const auto it = _index.find(id); it != _index.end() && it->second < Map.size() && Map[it->second].Id == id) {
        return &Map[it->second];
    }
    if (_index.size() == Map.size()) {
        return nullptr;
    }
    // Map holds an id twice (only a hand-made list can): the scan answers as before.
    const auto it = std::find_if(Map.begin(), Map.end(), [&](const auto& e) { return e.Id == id; });
    return it == Map.end() ? nullptr : &*it;
}

const LevelProgressEntry* LevelProgressData::Find(std::string_view id) const { return Lookup(id); }

void LevelProgressData::Set(std::string_view id, bool isFound) {
    if (const LevelProgressEntry* entry = Lookup(id)) {
        // Casting const away is allowed because Set itself is not const, so neither is the Map
        // that holds the entry.
        const_cast<LevelProgressEntry*>(entry)->IsFound = isFound;
        return;
    }
    Map.push_back({std::string(id), isFound});
    // Appending keeps a complete index complete: with three entries indexed, the fourth makes 3 +
    // 1 == 4 and gets position 3. An index that is already behind is left so, and the next look-up
    // rebuilds it.
    if (_index.size() + 1 == Map.size()) {
        _index.emplace(Map.back().Id, Map.size() - 1);
    }
}

std::vector<std::uint8_t> LevelProgressData::ToRecord() const {
    Json map = Json::object();
    for (const auto& entry : Map) {
        map[entry.Id] = entry.IsFound;
    }
    Json fields = Json::object();
    fields[MapKey] = std::move(map);
    fields[ContentVersionKey] = ContentVersion;
    // An unknown start leaves the key out, which FromRecord accepts.
    if (DateStarted) {
        fields[DateStartedKey] = ToMilliseconds(*DateStarted);
    }
    Json record = Json::object();
    record[TypeKey] = TypeName;
    record[FieldsKey] = std::move(fields);
    return Json::to_msgpack(record);
}

std::optional<LevelProgressData> LevelProgressData::FromRecord(std::span<const std::uint8_t> bytes,
                                                               std::string& error) {
    if (bytes.size() > MaxRecordBytes) {
        error = "record of " + std::to_string(bytes.size()) + " bytes is too large";
        return std::nullopt;
    }
    std::optional<Json> parsed = BoundedJson::ParseMessagePack<Json>(bytes, error);
    if (!parsed) {
        return std::nullopt;
    }
    const Json record = std::move(*parsed);
    if (!record.is_object()) {
        error = "not a record (no object at the top)";
        return std::nullopt;
    }
    auto type = record.find(TypeKey);
    if (type == record.end() || !type->is_string()) {
        error = "record without a \"Type\"";
        return std::nullopt;
    }
    if (type->get_ref<const std::string&>() != TypeName) {
        error = "holds a \"" + type->get<std::string>() + "\" record, not \"" +
                std::string(TypeName) + "\"";
        return std::nullopt;
    }
    auto fields = record.find(FieldsKey);
    if (fields == record.end() || !fields->is_object()) {
        error = "record without \"Fields\"";
        return std::nullopt;
    }

    LevelProgressData data;
    auto map = fields->find(MapKey);
    if (map == fields->end() || !map->is_object()) {
        error = "field \"Map\" is missing or not a map";
        return std::nullopt;
    }
    data.Map.reserve(map->size());
    for (const auto& [id, found] : map->items()) {
        if (!found.is_boolean()) {
            error = "field \"Map\" entry \"" + id + "\" is not a boolean";
            return std::nullopt;
        }
        data.Set(id, found.get<bool>());
    }

    auto version = fields->find(ContentVersionKey);
    if (version == fields->end() || !version->is_number_integer()) {
        error = "field \"ContentVersion\" is missing or not an integer";
        return std::nullopt;
    }
    const auto wide = ReadInteger(*version);
    // The range is checked before the cast: 2147483648 is refused here rather than turning into a
    // negative version.
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() ||
        *wide > std::numeric_limits<std::int32_t>::max()) {
        error = "field \"ContentVersion\" is out of range";
        return std::nullopt;
    }
    data.ContentVersion = static_cast<std::int32_t>(*wide);

    // The date may be missing; it then stays empty, and LevelProgress::Load falls back to the
    // file's last write time.
    auto started = fields->find(DateStartedKey);
    if (started != fields->end()) {
        if (!started->is_number_integer()) {
            error = "field \"DateStarted\" is not an integer";
            return std::nullopt;
        }
        // Past what the clock holds in its own units the conversion would overflow.
        constexpr std::int64_t Limit =
            std::chrono::duration_cast<std::chrono::milliseconds>(IClock::WallTime::duration::max()).count() - 1;
        const auto ms = ReadInteger(*started);
        if (!ms || *ms < -Limit || *ms > Limit) {
            error = "field \"DateStarted\" is out of range";
            return std::nullopt;
        }
        data.DateStarted = FromMilliseconds(*ms);
    }
    return data;
}

}  // namespace orvia
