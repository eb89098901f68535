#pragma once

#include "engine/core/Clock.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// One banner of the category roulette ("Title", "Path", "Tag", "Version").
struct CategoryConfig {
    std::string Title;
    std::string Path;
    std::string Tag;
    std::int32_t Version = 1;

    bool operator==(const CategoryConfig&) const = default;
};

// One level ("Tags", "PreviewPath", "DataPath", "Version").
struct LevelConfig {
    std::vector<std::string> Tags;
    std::string PreviewPath;
    std::string DataPath;
    std::int32_t Version = 0;

    bool operator==(const LevelConfig&) const = default;
};

// One release of levels ("Date", "Levels"). The date stays text here: the catalogue parses it
// when it decides whether the pack is out yet.
struct PackConfig {
    std::string Date;
    std::vector<LevelConfig> Levels;

    bool operator==(const PackConfig&) const = default;
};

// What was wrong with a configuration: the key ("Packs[2].Levels[0].Version") and why.
struct ConfigError {
    std::string Key;
    std::string Message;

    std::string ToString() const;
};

// The content configuration file ("config.json" on the server, "Config.json" on the device): the
// category order, the banners and the packs of levels. A plain value parsed on whatever thread
// reads the file; the catalogue (DataMap) is built from it on a worker.
//
// Every key must be present with its type; unknown keys are ignored. The local copy is written
// by serialising the parsed value again, so it holds exactly these keys, in this order.
struct GameConfig {
    std::vector<std::string> CategoryOrder;
    std::vector<CategoryConfig> Banners;
    std::vector<PackConfig> Packs;

    bool operator==(const GameConfig&) const = default;

    // Parses the JSON text. On failure returns nothing and names the offending key in `error`.
    static std::optional<GameConfig> Parse(std::string_view text, ConfigError& error);
    // The same for a document already parsed (the local copy, read by the save manager).
    static std::optional<GameConfig> FromDocument(const nlohmann::json& root, ConfigError& error);

    // Compact JSON with the keys in file order.
    std::string ToJson() const;
    // The document ToJson writes.
    nlohmann::ordered_json ToDocument() const;

    // A pack date as the configuration writes it: "2021-06-15", "2021-06-15T10:00:00" (or with
    // a space for the "T", with fractions of a second, a "Z" or an offset such as "+02:00"),
    // "2021/06/15", or the invariant month-first form "06/15/2021 10:00:00". A date without an
    // offset is a UTC time. Returns nothing for anything else, or for a day that does not exist.
    static std::optional<IClock::WallTime> ParseDate(std::string_view text);
};

}  // namespace orvia
