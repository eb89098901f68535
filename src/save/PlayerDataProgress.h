#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// The record in "PlayerData.bytes": what the player owns between runs, today only the number of
// free hints. A plain value; PlayerData holds the current one.
struct PlayerDataProgress {
    static constexpr std::string_view TypeName = "PlayerDataProgress";

    std::int32_t HintCount = 0;

    nlohmann::ordered_json ToFields() const;
    static std::optional<PlayerDataProgress> FromFields(const nlohmann::ordered_json& fields, std::string& error);

    bool operator==(const PlayerDataProgress&) const = default;
};

}  // namespace orvia
