/*
 * Fills the settings from parsed JSON, one field at a time. Load checks the root, then passes
 * texts to ReadText and platform blocks to ReadPlatform, which uses ReadText in turn. Fields are
 * written as they are read, so after a throw the object may be partly filled.
 */
#include "ads/AdsProjectSettings.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace orvia {

namespace {

// Reads `key` into `target` when present; a value that is not a text names the key.
void ReadText(const nlohmann::json& json, const char* key, std::string& target) {
    const auto found = json.find(key);
    if (found == json.end()) {
        return;
    }
    if (!found->is_string()) {
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    }
    target = found->get<std::string>();
}

// A block may be partial: texts it leaves out keep what `target` already holds.
void ReadPlatform(const nlohmann::json& json, const char* key, AdsPlatformSettings& target) {
    const auto found = json.find(key);
    if (found == json.end()) {
        return;
    }
    if (!found->is_object()) {
        throw std::runtime_error(std::string("\"") + key + "\" is not an object");
    }
    ReadText(*found, "InterstitialAdUnitId", target.InterstitialAdUnitId);
    ReadText(*found, "RewardedAdUnitId", target.RewardedAdUnitId);
    ReadText(*found, "BannerAdUnitId", target.BannerAdUnitId);
    ReadText(*found, "AdmobId", target.AdmobId);
}

}  // namespace

void AdsProjectSettings::Load(const nlohmann::json& json) {
    if (!json.is_object()) {
        throw std::runtime_error("the asset is not an object");
    }
    ReadText(json, "AdsSdkKey", AdsSdkKey);
    ReadPlatform(json, "IosSettings", IosSettings);
    ReadPlatform(json, "AndroidSettings", AndroidSettings);
    // Goes through a local text because the field is a Color; a missing or empty text leaves
    // BannerFillColor untouched.
    std::string color;
    ReadText(json, "BannerFillColor", color);
    if (!color.empty()) {
        const std::optional<Color> parsed = ParseColor(color);
        if (!parsed) {
            throw std::runtime_error("\"BannerFillColor\" is not a colour like #RRGGBB: " + color);
        }
        BannerFillColor = *parsed;
    }
}

// Each pair of digits is one channel: "#FF8000" gives 255, 128, 0, and "#FF800080" adds alpha 128
// / 255, about 0.5.
std::optional<Color> AdsProjectSettings::ParseColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // The cast matters: isxdigit is undefined for a negative char.
    for (const char c : text) {
        // from_chars would take a minus sign.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    // Alpha starts at 255, so six digits, which fill three channels, give an opaque colour.
    int channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const char* begin = text.data() + i * 2;
        const auto [end, error] = std::from_chars(begin, begin + 2, channels[i], 16);
        if (error != std::errc() || end != begin + 2) {
            return std::nullopt;
        }
    }
    return Color::Rgb(channels[0], channels[1], channels[2], channels[3] / 255.0f);
}

}  // namespace orvia
