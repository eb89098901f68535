#pragma once

#include "services/CrossPromoItem.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <vector>

namespace orvia {

// The list of promoted games, the settings asset "CrossPromoSettings"
// (resources/CrossPromoSettings.json), read on first use and kept for the run:
//
//   {"items": [{"IconGlyph": "🧩", "IconColor": "#F2A541", "NameKey": "CrossPromo_Jigsaw_Name",
//               "DescriptionKey": "CrossPromo_Jigsaw_Description",
//               "LinkIos": "https://...", "LinkAndroid": "https://..."}]}
//
// A missing asset gives an empty list and the error "CrossPromo settings no't found
// (SingletonSettingsAsset)"; an entry with a key of the wrong kind is logged with its index and
// left out. Main thread only.
class CrossPromoSettings {
public:
    static constexpr std::string_view AssetName = "CrossPromoSettings";

    static const std::vector<CrossPromoItem>& Items();

    // Reads the list from `json`, replacing the loaded one (tests, tools).
    static void Load(const nlohmann::json& json);
    // Forgets the list; the next use reads the asset again.
    static void Unload();
};

}  // namespace orvia
