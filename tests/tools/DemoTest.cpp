/*
 * Generates small demo servers and checks what lands on disk: the configuration, banners,
 * settings, level bundles and kept sources. The DemoTest fixture generates one server for its
 * whole suite, and its tests compare the files with the DemoSummary that the generator filled in.
 * ReadDocument() and SceneOf() open a bundle and parse two views of the same "Bundle.asset" entry.
 * The DemoGeneratorTest cases run the generator themselves, because they need other options or
 * several outputs.
 */
#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "demo/DemoGenerator.h"
#include "pack/LevelSource.h"
#include "pack/SceneRecord.h"
#include "tools/ToolsTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

namespace orvia {
namespace {

using Json = nlohmann::json;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempFolder;

BundleDocument ReadDocument(const std::filesystem::path& bundle) {
    std::string error;
    const auto archive = BundleArchive::Open(bundle, error);
    // A non-fatal check is used because ASSERT_NE cannot return from a function with a result; the
    // test goes on with an empty document after a failure.
    EXPECT_NE(archive, nullptr) << bundle << ": " << error;
    BundleDocument document;
    std::vector<std::uint8_t> bytes;
    if (archive && archive->ReadEntry("Bundle.asset", bytes, error)) {
        EXPECT_TRUE(BundleDocument::Parse(std::string(bytes.begin(), bytes.end()), document, error)) << error;
    }
    return document;
}

// Every file below `root`, relative path → bytes.
std::map<std::string, std::vector<std::uint8_t>> Tree(const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Folders are skipped, so an empty one does not show in the result. Keys are relative to
        // the root, which lets trees from different temporary folders compare equal.
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), root).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder and summary are shared by all tests of the suite, so a test must only read
        // them; a change would reach the tests that run after it.
        _content = std::make_unique<TempFolder>();
        _summary = std::make_unique<DemoSummary>();
        DemoOptions options = testing::SmallDemoOptions();
        // Asking for the sources to be kept beside the server gives the last test of this fixture
        // something to load.
        options.SourcesFolder = _content->Path() / "sources";
        std::string error;
        ASSERT_TRUE(DemoGenerator::Generate(options, _content->Path() / "server", *_summary, error)) << error;
    }
    static void TearDownTestSuite() {
        // Static members would otherwise live until the program exits, and the temporary folder
        // with them.
        _content.reset();
        _summary.reset();
    }

    static std::filesystem::path Server() { return _content->Path() / "server"; }

    static std::unique_ptr<TempFolder> _content;
    static std::unique_ptr<DemoSummary> _summary;
};

std::unique_ptr<TempFolder> DemoTest::_content;
std::unique_ptr<DemoSummary> DemoTest::_summary;

TEST_F(DemoTest, ConfigurationHasTwoReleasedPacksAndOneInTheFuture) {
    const Json config = Json::parse(ReadText(Server() / "config.json"));
    ASSERT_EQ(config["Packs"].size(), 3u);
    EXPECT_EQ(config["Packs"][2]["Date"], DemoGenerator::FutureDate);
    // This compares text, so it relies on the date beginning with its four-digit year:
    // "2029-12-31" sorts before "2030".
    EXPECT_LT(config["Packs"][0]["Date"].get<std::string>(), "2030");
    EXPECT_LT(config["Packs"][1]["Date"].get<std::string>(), "2030");
    for (const Json& pack : config["Packs"]) {
        EXPECT_FALSE(pack["Levels"].empty());
    }
    std::size_t levels = 0;
    std::set<std::string> names;
    for (const Json& pack : config["Packs"]) {
        for (const Json& level : pack["Levels"]) {
            ++levels;
            // Collecting the preview paths in a set shows sharing: two levels with the same path
            // would leave eight levels but only seven names.
            names.insert(level["PreviewPath"].get<std::string>());
            EXPECT_TRUE(std::filesystem::is_regular_file(Server() / "Android" / level["DataPath"].get<std::string>()));
        }
    }
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(names.size(), 8u);
    // JSON arrays compare element by element, so the order counts here and not just the members.
    EXPECT_EQ(config["CategoryOrder"], Json({"nature", "city", "animals"}));
}

TEST_F(DemoTest, ReleasedLevelsCoverEveryCategoryKindAndSpecialCase) {
    std::set<std::string> tags;
    std::set<BundleLevelKind> kinds;
    bool hasUntagged = false;
    bool hasRareOnly = false;
    bool hasRareAndOther = false;
    for (const DemoLevelInfo& level : _summary->Levels) {
        // Levels of the future pack are left out, so the released ones must cover all the cases
        // without them.
        if (!level.IsReleased) {
            continue;
        }
        tags.insert(level.Tags.begin(), level.Tags.end());
        hasUntagged = hasUntagged || level.Tags.empty();
        const bool isRare = std::find(level.Tags.begin(), level.Tags.end(), "rare") != level.Tags.end();
        // "rare" is tested both alone and in company: {"rare"} sets this flag, {"rare", "city"}
        // sets the next one. Each flag keeps its value once a level has set it.
        hasRareOnly = hasRareOnly || (isRare && level.Tags.size() == 1);
        hasRareAndOther = hasRareAndOther || (isRare && level.Tags.size() > 1);
        const BundleDocument document = ReadDocument(Server() / "Android" / level.DataPath);
        EXPECT_EQ(document.Kind, level.Kind) << level.Name;
        EXPECT_EQ(static_cast<int>(document.Items.size()), level.ItemCount) << level.Name;
        kinds.insert(document.Kind);
    }
    EXPECT_EQ(tags, (std::set<std::string>{"nature", "city", "animals", "places", "rare"}));
    EXPECT_TRUE(hasUntagged);
    EXPECT_TRUE(hasRareOnly);
    EXPECT_TRUE(hasRareAndOther);
    EXPECT_EQ(kinds.size(), 2u);
}

TEST_F(DemoTest, EveryCategoryHasABannerAndTheServerAnswersSettingsAndConsent) {
    const Json config = Json::parse(ReadText(Server() / "config.json"));
    std::set<std::string> bannerTags;
    for (const Json& banner : config["Banners"]) {
        bannerTags.insert(banner["Tag"].get<std::string>());
        EXPECT_TRUE(std::filesystem::is_regular_file(Server() / banner["Path"].get<std::string>())) << banner.dump();
    }
    // Both sides are sets, so the order of the banners does not matter, but a missing or an extra
    // tag fails.
    EXPECT_EQ(bannerTags, (std::set<std::string>(_summary->Categories.begin(), _summary->Categories.end())));

    const Json remote = Json::parse(ReadText(Server() / "remote_config.json"));
    for (const char* key : {"start_hints", "promo_hint_interval", "is_promo_hint_enabled", "interstitial_delay",
                            "interstitial_start_level", "interstitial_end_level"}) {
        // Only the presence of the keys is required; their values may change without touching this
        // test.
        EXPECT_TRUE(remote.contains(key)) << key;
    }
    const Json consent = Json::parse(ReadText(Server() / "getconfig/pubvendors"));
    // The value must be a JSON boolean, since the text "true" does not compare equal to it.
    EXPECT_EQ(consent["is_request_in_eea_or_unknown"], true);
}

TEST_F(DemoTest, VanishingLevelsHaveMasksOverTheirItemsAndIconsAreTheItemsAtFullSize) {
    for (const DemoLevelInfo& level : _summary->Levels) {
        const BundleDocument document = ReadDocument(Server() / "Android" / level.DataPath);
        if (document.Kind == BundleLevelKind::Vanishing) {
            EXPECT_GE(document.EnvironmentsItems.size(), 2u) << level.Name;
            for (const BundleMask& mask : document.EnvironmentsItems) {
                // Masks and items store their positions differently, and for items the conversion
                // also depends on the level kind, so both are turned into centres before they are
                // compared.
                const glm::vec2 centre = BundleDocument::CentreForMaskPosition(mask.Position);
                const glm::vec2 half{mask.Sprite.Rect.Width * 0.5f, mask.Sprite.Rect.Height * 0.5f};
                const bool coversAnItem = std::any_of(document.Items.begin(), document.Items.end(), [&](const BundleItem& item) {
                    const glm::vec2 c = BundleDocument::CentreForPosition(document.Kind, item.Position());
                    const glm::vec2 h{item.SpriteLevel.Rect.Width * 0.5f, item.SpriteLevel.Rect.Height * 0.5f};
                    // Two boxes overlap when their centres are closer than the sum of their half
                    // sizes on both axes. With half widths of 20 and 15, centres 30 apart overlap
                    // and centres 35 apart only touch, which does not count.
                    return std::abs(c.x - centre.x) < h.x + half.x && std::abs(c.y - centre.y) < h.y + half.y;
                });
                EXPECT_TRUE(coversAnItem) << level.Name;
            }
        } else {
            // Masks belong to the vanishing kind alone, so any other level must have none.
            EXPECT_TRUE(document.EnvironmentsItems.empty());
        }
        for (const BundleItem& item : document.Items) {
            // The item's look upright at the glyph's native strike (about 128 px), not a copy of
            // the small, turned or outlined sprite on the picture.
            const int longSide = std::max(item.SpriteUi.Rect.Width, item.SpriteUi.Rect.Height);
            EXPECT_GE(longSide, 96) << level.Name << " " << item.Id;
            EXPECT_LE(longSide, 128) << level.Name << " " << item.Id;
        }
    }
}

// The scene record of a demo level's bundle.
SceneRecord SceneOf(const std::filesystem::path& bundle) {
    std::string error;
    const auto archive = BundleArchive::Open(bundle, error);
    std::vector<std::uint8_t> bytes;
    std::optional<SceneRecord> record;
    if (archive && archive->ReadEntry("Bundle.asset", bytes, error)) {
        EXPECT_TRUE(SceneRecord::FromAsset(std::string(bytes.begin(), bytes.end()), record, error)) << error;
    }
    // Parsing can succeed and still leave the optional empty, so the record's presence is checked
    // on its own.
    EXPECT_TRUE(record.has_value()) << bundle;
    // An empty record stands in after a failure, so the caller's checks can go on without reading
    // an empty optional.
    return record.value_or(SceneRecord{});
}

TEST_F(DemoTest, ScenesAreClutteredAndGrowHarderThroughThePacks) {
    std::optional<SceneRecord> previous;
    for (const DemoLevelInfo& level : _summary->Levels) {
        const SceneRecord scene = SceneOf(Server() / "Android" / level.DataPath);
        EXPECT_GE(scene.DecoyCount, 200) << level.Name;
        EXPECT_EQ(scene.DecoyCount, level.DecoyCount) << level.Name;
        EXPECT_EQ(scene.Items.size(), static_cast<std::size_t>(level.ItemCount)) << level.Name;
        for (const SceneItemRecord& item : scene.Items) {
            // An object that is to be found must not also be among the decoys, or the player would
            // see several equal candidates.
            EXPECT_TRUE(std::find(scene.DecoyObjects.begin(), scene.DecoyObjects.end(), item.Object) == scene.DecoyObjects.end())
                << level.Name << " " << item.Id;
            // The comparison works both ways: plain levels must have a look for each item, and the
            // other kind must have none.
            EXPECT_EQ(item.Look.has_value(), level.Kind == BundleLevelKind::Plain) << level.Name << " " << item.Id;
        }
        // The first level has nothing to be compared with. After it, each level is held against
        // the one before, so the summary must list levels from easy to hard, and equal neighbours
        // fail because the comparisons are strict.
        if (previous) {
            EXPECT_GT(scene.Difficulty.Rank, previous->Difficulty.Rank) << level.Name;
            EXPECT_GT(scene.Difficulty.DecoyDensity, previous->Difficulty.DecoyDensity) << level.Name;
            EXPECT_LT(scene.Difficulty.ItemSize, previous->Difficulty.ItemSize) << level.Name;
            EXPECT_LT(scene.Difficulty.Contrast, previous->Difficulty.Contrast) << level.Name;
        }
        previous = scene;
    }
}

TEST_F(DemoTest, KeptSourcesLoadAndMatchTheirBundles) {
    for (const DemoLevelInfo& level : _summary->Levels) {
        LevelSource source;
        std::string error;
        ASSERT_TRUE(LevelSource::Load(_content->Path() / "sources" / level.Name, source, error)) << error;
        const BundleDocument document = ReadDocument(Server() / "Android" / level.DataPath);
        // This has to stop the test on a mismatch, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(source.Items.size(), document.Items.size());
        EXPECT_EQ(source.Kind, document.Kind);
        for (std::size_t i = 0; i < source.Items.size(); ++i) {
            // Comparing by index also requires that packing kept the items in the order of the
            // source.
            EXPECT_EQ(source.Items[i].Id, document.Items[i].Id);
        }
        EXPECT_EQ(source.Masks.size(), document.EnvironmentsItems.size());
    }
}

TEST(DemoGeneratorTest, ItemsAreSizedLikeHiddenObjectsOnALargerPicture) {
    TempFolder folder;
    DemoOptions options = testing::SmallDemoOptions(11);
    options.LevelCount = 3;
    options.PictureWidth = 1280;
    options.PictureHeight = 800;
    options.MinItems = 10;
    options.MaxItems = 10;
    DemoSummary summary;
    std::string error;
    ASSERT_TRUE(DemoGenerator::Generate(options, folder.Path(), summary, error)) << error;
    for (const DemoLevelInfo& level : summary.Levels) {
        // Both limits ask for ten items, but eight are enough to pass.
        EXPECT_GE(level.ItemCount, 8) << level.Name;
        const BundleDocument document = ReadDocument(folder / ("Android/" + level.DataPath));
        for (const BundleItem& item : document.Items) {
            // 6..11% of the picture's height is 50..90 px here; turning, outlines and glows add a little.
            const int longSide = std::max(item.SpriteLevel.Rect.Width, item.SpriteLevel.Rect.Height);
            // The limits leave slack on both sides: 6 and 11 percent of 800 are 48 and 88, while
            // 24 to 130 is accepted.
            EXPECT_GE(longSide, 24) << level.Name << " " << item.Id;
            EXPECT_LE(longSide, 130) << level.Name << " " << item.Id;
        }
    }
}

TEST(DemoGeneratorTest, SameSeedGivesTheSameTreeAndAnotherSeedAnotherOne) {
    DemoOptions options = testing::SmallDemoOptions(5);
    options.LevelCount = 3;
    TempFolder one;
    TempFolder two;
    TempFolder other;
    DemoSummary summary;
    std::string error;
    ASSERT_TRUE(DemoGenerator::Generate(options, one.Path(), summary, error)) << error;
    options.Threads = 1;  // a different order of work must not matter
    ASSERT_TRUE(DemoGenerator::Generate(options, two.Path(), summary, error)) << error;
    // The thread count stays at 1, so the seed is the only difference from the second run.
    options.Seed = 6;
    ASSERT_TRUE(DemoGenerator::Generate(options, other.Path(), summary, error)) << error;

    const auto first = Tree(one.Path());
    // Two empty trees would also be equal, so this makes sure that there is something to compare.
    EXPECT_GT(first.size(), 10u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the files' bytes, as EXPECT_EQ
    // would.
    EXPECT_TRUE(first == Tree(two.Path()));
    EXPECT_FALSE(first == Tree(other.Path()));
}

TEST(DemoGeneratorTest, RefusesTooFewLevelsOrTinyPictures) {
    TempFolder folder;
    DemoSummary summary;
    std::string error;
    DemoOptions options = testing::SmallDemoOptions();
    options.LevelCount = 2;
    EXPECT_FALSE(DemoGenerator::Generate(options, folder.Path(), summary, error));
    // The options start afresh, so that the width alone can cause the second refusal and not the
    // level count left from the first.
    options = testing::SmallDemoOptions();
    options.PictureWidth = 10;
    EXPECT_FALSE(DemoGenerator::Generate(options, folder.Path(), summary, error));
}

}  // namespace
}  // namespace orvia
