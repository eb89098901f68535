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
    // Worker threads; 0 = one per core the process may use, at most 8.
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
    int DecoyCount = 0;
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
// packages (or generated landscapes). Each level is a cluttered scene made by SceneComposer:
// hundreds of decoys from the colour emoji of the category's theme and shapes cut out of the
// other photographs, with the level's items among them, growing harder from the first level to
// the last. Banners carry the category's title in the game's bold face over a heap of its
// objects. The same options give byte-identical output.
// The house ads and their manifest go under "ads/" (DemoAds).
// Blocking; call from a tool's main thread or a test (it runs its own worker threads).
class DemoGenerator {
public:
    static constexpr const char* FutureDate = "2099-01-01T00:00:00";

    static bool Generate(const DemoOptions& options, const std::filesystem::path& outFolder, DemoSummary& summary,
                         std::string& error);
};

}  // namespace orvia
