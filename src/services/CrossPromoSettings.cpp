/*
 * Reads the promoted games from a JSON asset on first use and keeps them until Unload. Items
 * returns the kept list or finds and parses the file, passing the result to Load, which checks
 * entries one by one through ReadItem and ParseColor. Errors are logged and never reach the
 * caller, who gets a shorter or empty list instead.
 */
#include "services/CrossPromoSettings.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace orvia {

namespace {

// No value means not loaded yet; an empty list means loaded with nothing to show. Items relies on
// that difference to decide whether to read the file.
std::optional<std::vector<CrossPromoItem>>& Slot() {
    static std::optional<std::vector<CrossPromoItem>> items;
    return items;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "#RRGGBB".
std::optional<Color> ParseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(text[1 + i * 2]);
        const int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two hex digits make one channel: "#E6EEFA" starts with E and 6, so 14 * 16 + 6 = 230,
        // and the rest gives 238 and 250.
        channels[i] = high * 16 + low;
    }
    return Color::Rgb(channels[0], channels[1], channels[2]);
}

std::optional<CrossPromoItem> ReadItem(const nlohmann::json& entry, std::size_t index) {
    if (!entry.is_object()) {
        Log::Error("[CrossPromo] {0}: items[{1}] is not an object", CrossPromoSettings::AssetName, index);
        return std::nullopt;
    }
    CrossPromoItem item;
    for (auto [key, target] : {std::pair{"IconGlyph", &item.IconGlyph}, std::pair{"NameKey", &item.NameKey},
                               std::pair{"DescriptionKey", &item.DescriptionKey}, std::pair{"LinkIos", &item.LinkIos},
                               std::pair{"LinkAndroid", &item.LinkAndroid}}) {
        const auto it = entry.find(key);
        // A missing key leaves the field at its default, while a value of the wrong type rejects
        // the whole item.
        if (it == entry.end()) {
            continue;
        }
        if (!it->is_string()) {
            Log::Error("[CrossPromo] {0}: items[{1}].{2} must be text", CrossPromoSettings::AssetName, index, key);
            return std::nullopt;
        }
        *target = it->get<std::string>();
    }
    if (const auto color = entry.find("IconColor"); color != entry.end()) {
        // A colour that is not text ends up the same as a malformed one: no value, and the item is
        // dropped.
        const std::optional<Color> parsed = color->is_string() ? ParseColor(color->get<std::string>()) : std::nullopt;
        if (!parsed) {
            Log::Error("[CrossPromo] {0}: items[{1}].IconColor must be #RRGGBB", CrossPromoSettings::AssetName, index);
            return std::nullopt;
        }
        item.IconColor = *parsed;
    }
    return item;
}

}  // namespace

// Replaces the whole list, even with an empty one when the JSON has no usable "items". A bad entry
// is left out and the others keep their order.
void CrossPromoSettings::Load(const nlohmann::json& json) {
    std::vector<CrossPromoItem> items;
    const auto list = json.is_object() ? json.find("items") : json.end();
    if (!json.is_object() || list == json.end() || !list->is_array()) {
        Log::Error("[CrossPromo] {0} has no list \"items\"", AssetName);
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (std::optional<CrossPromoItem> item = ReadItem((*list)[i], i)) {
                items.push_back(std::move(*item));
            }
        }
    }
    Slot() = std::move(items);
}

const std::vector<CrossPromoItem>& CrossPromoSettings::Items() {
    std::optional<std::vector<CrossPromoItem>>& items = Slot();
    if (items) {
        return *items;
    }
    const std::optional<std::filesystem::path> file = Resources::PathOf(AssetName, ".json");
    // With an error code, is_regular_file reports a failure as false instead of throwing.
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) {
        Log::Error("CrossPromo settings no't found (SingletonSettingsAsset) at {0}",
                   file ? file->string() : std::string(AssetName));
        // Storing an empty list makes later calls return at the top, so the file is not searched
        // for, nor the error logged, again before Unload.
        items.emplace();
        return *items;
    }
    if (const std::optional<nlohmann::json> json = Resources::LoadJson(AssetName)) {
        // Load fills the slot on each of its paths, so the reference taken above holds a list by
        // the return below.
        Load(*json);
    } else {
        items.emplace();
    }
    return *items;
}

// Destroys the list, so references from Items() must not be used afterwards; the next Items()
// reads the file again.
void CrossPromoSettings::Unload() { Slot().reset(); }

}  // namespace orvia
