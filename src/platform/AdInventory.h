#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

enum class AdCreativeKind { Banner, Interstitial, Rewarded };

// One file of a creative: a server path below "ads/" and the picture's size in pixels. An
// interstitial has a portrait and a landscape file, a rewarded video one file, a banner one file
// per frame of its animation.
struct AdCreativeFile {
    std::string Path;
    int Width = 0;
    int Height = 0;

    bool IsPortrait() const { return Height >= Width; }
};

// One advertisement the house network can serve.
struct AdCreative {
    std::string Id;
    AdCreativeKind Kind = AdCreativeKind::Interstitial;
    std::vector<AdCreativeFile> Files;
    // Where a tap on the creative leads (an http or https address).
    std::string ClickUrl;
    // Rewarded: the length of the video in seconds. Banner: how long each frame shows.
    double Duration = 0.0;
    // Interstitial: seconds before the close button appears.
    double CloseDelay = 0.0;
    // Relative share among the creatives of its ad unit; 0 never serves it.
    int Weight = 1;
};

struct AdUnitInventory {
    std::string AdUnitId;
    std::vector<AdCreative> Creatives;
};

// The house network's inventory: which creatives each ad unit serves. It is the document
// "ads/ads.json" below the content server's base address, written by the demo generator, checked
// by the validator and read by the game's ad network. Parse trusts nothing in it: kinds, sizes,
// weights and durations are range-checked and every path must be a plain relative path below
// "ads/". A value type; any thread.
class AdInventory {
public:
    static constexpr std::string_view ManifestPath = "ads/ads.json";
    static constexpr std::string_view Folder = "ads/";
    // Limits that keep a creative within what the game can show.
    static constexpr int MaxDimension = 4096;
    static constexpr double MaxDuration = 120.0;
    static constexpr double MaxCloseDelay = 60.0;
    static constexpr int MaxWeight = 1000;
    static constexpr std::size_t MaxFiles = 16;

    std::vector<AdUnitInventory> Units;

    // The inventory in `text`; nothing, with "key: what is wrong" in `error`, when anything in it
    // is malformed.
    static std::optional<AdInventory> Parse(std::string_view text, std::string& error);
    // The document as the demo writes it (keys in a fixed order, two-space indent).
    std::string ToJson() const;

    const AdUnitInventory* Find(std::string_view adUnitId) const;
    // A creative of the unit and kind chosen by weight with `randomValue` (any 64-bit number);
    // nothing when the unit is unknown or has no such creative with a weight above zero (no fill).
    const AdCreative* Pick(std::string_view adUnitId, AdCreativeKind kind, std::uint64_t randomValue) const;

    static std::string_view KindName(AdCreativeKind kind);
    static std::optional<AdCreativeKind> KindFromName(std::string_view name);
    // A path the inventory may name: below "ads/", plain names only, nothing that would change
    // the meaning of an address.
    static bool IsSafeCreativePath(std::string_view path);
};

}  // namespace orvia
