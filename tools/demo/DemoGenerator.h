#pragma once

#include "ads/DemoAds.h"
#include "content/BundleDocument.h"
#include "image/EmojiRenderer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

struct DemoOptions {
    std::uint64_t Seed = 1;
    // Levels over three packs: two released, the last one dated in the future (a ninth of the
    // levels, at least one). At least 3.
    int LevelCount = 27;
    int PictureWidth = 2560;
    int PictureHeight = 1600;
    int BannerWidth = 1080;
    int BannerHeight = 540;
    int MinItems = 8;
    int MaxItems = 12;
    // Searched for photographs; when none is found the pictures are generated.
    std::vector<std::filesystem::path> PhotoFolders;
    std::filesystem::path EmojiFont = EmojiRenderer::DefaultFontPath;
    // When set, every level source is written below it (one folder per level) and the bundles
    // are packed from those folders, as an author would.
    std::filesystem::path SourcesFolder;
    // Worker threads; 0 = one per core, at most 8.
    int Threads = 0;
    // The house ads under "ads/" (their emoji font is EmojiFont above).
    DemoAdsOptions Ads;
};

// What was generated, for the command's summary and for tests.
struct DemoLevelInfo {
    std::string Name;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::vector<std::string> Tags;
    std::string PackDate;
    bool IsReleased = true;
    int ItemCount = 0;
    int MaskCount = 0;
    std::string PreviewPath;
    std::string DataPath;
};

struct DemoSummary {
    std::vector<DemoLevelInfo> Levels;
    std::vector<std::string> Categories;
    std::size_t PhotoCount = 0;  // 0: the pictures were generated
    bool HasEmojiFont = false;
};

// Builds a whole demo content server tree from a seed: "config.json" with three packs, the
// level bundles under "Android/", previews, a banner per category, "remote_config.json" and the
// consent-region answer "getconfig/pubvendors". Pictures are photographs from the wallpaper
// packages (or generated landscapes); items are colour emoji. In a plain level each item is
// painted into the picture (small, tinted toward its surroundings, partly transparent,
// sometimes rotated) and its found look is the same glyph with an outline or a glow; in a
// vanishing level the items are separate sprites and leaf or cloud masks partly cover some.
// Every list icon is the glyph on its own. The same options give byte-identical output.
// The house ads and their manifest go under "ads/" (DemoAds).
// Blocking; call from a tool's main thread or a test (it runs its own worker threads).
class DemoGenerator {
public:
    static constexpr const char* FutureDate = "2099-01-01T00:00:00";

    static bool Generate(const DemoOptions& options, const std::filesystem::path& outFolder, DemoSummary& summary,
                         std::string& error);
};

}  // namespace orvia
