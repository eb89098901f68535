#pragma once

#include "engine/core/Clock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

namespace orvia {

// One item of a level's progress: its id from the level bundle and whether it has been found.
struct LevelProgressEntry {
    std::string Id;
    bool IsFound = false;

    bool operator==(const LevelProgressEntry&) const = default;
};

// The record kept in a level's progress file: which items of the level have been found, in the
// bundle's item order, and the content version the progress belongs to. A plain value owned by
// its LevelProgress; any thread may encode or decode its own copy.
//
// On disk a record is a MessagePack document that names its type and each field:
//   { "Type": "LevelProgressData",
//     "Fields": { "Map": { id: found, ... }, "ContentVersion": n, "DateStarted": ms } }
// "Map" keeps its entries in order. "DateStarted" (milliseconds since 1970-01-01 UTC) is kept
// in the record because progress files are replaced by renaming a new file over the old one,
// which resets the creation time the file system would otherwise report.
struct LevelProgressData {
    static constexpr std::string_view TypeName = "LevelProgressData";
    // A progress file is a few hundred bytes; anything this large is not one of ours.
    static constexpr std::size_t MaxRecordBytes = 4u * 1024u * 1024u;

    std::vector<LevelProgressEntry> Map;
    std::int32_t ContentVersion = 0;
    std::optional<IClock::WallTime> DateStarted;

    LevelProgressData() = default;
    // One entry per item id, all not found; a repeated id keeps its first place.
    LevelProgressData(const std::vector<std::string>& itemIds, std::int32_t contentVersion);

    // Marks every item not found, keeping the ids and their order.
    void Reset();

    // The entry of that id, or nullptr.
    const LevelProgressEntry* Find(std::string_view id) const;
    // Sets the entry of that id, adding it at the end when the map lacks it.
    void Set(std::string_view id, bool isFound);

    std::vector<std::uint8_t> ToRecord() const;
    // Decodes a record file's bytes. On failure returns nothing and says what was wrong in
    // `error` (which field, which value), so the caller can name the file.
    static std::optional<LevelProgressData> FromRecord(std::span<const std::uint8_t> bytes,
                                                       std::string& error);

    bool operator==(const LevelProgressData& other) const {
        return Map == other.Map && ContentVersion == other.ContentVersion && DateStarted == other.DateStarted;
    }

private:
    // Where each id sits in Map, so that a level of thousands of items is read, set up and
    // played in time proportional to its items. Built on the first look-up after Map grew or
    // shrank; a hit is checked against Map, so an entry changed in place is found again.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    mutable std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> _index;
    const LevelProgressEntry* Lookup(std::string_view id) const;
};

}  // namespace orvia
