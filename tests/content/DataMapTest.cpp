/*
 * Checks how a parsed configuration becomes the catalogue that screens read: the order of
 * categories and levels, the release dates, the entries that are skipped and the errors that
 * refuse the whole build. DataMap is static, so the fixtures reset it before and after each test.
 * Init() puts a catalogue in place in one go, while Build() makes one, on a worker if wanted, that
 * stays unseen until Install(). Levels created by a build join the shared started set when their
 * progress is created, but only while their catalogue is in place. The last fixture runs the
 * banner preload against a loopback server and counts its requests.
 */
#include "content/DataMap.h"

#include "content/BundleTestSupport.h"
#include "content/CatalogTestSupport.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;

// Throws on a rule that does not parse, so a typing mistake in a test shows up as the parser's
// message and not as a server that quietly works.
ContentFaultRule Fault(const std::string& text) {
    std::string error;
    const auto rule = ContentFaultRule::Parse(text, error);
    if (!rule) {
        throw std::invalid_argument(error);
    }
    return *rule;
}

// The level's name comes from the preview's file name: "owl" gives "previews/owl.jpg", from which
// the catalogue reads "owl" back.
LevelConfig LevelEntry(const std::string& name, std::vector<std::string> tags, int version = 1) {
    return LevelConfig{std::move(tags), "previews/" + name + ".jpg", "levels/" + name, version};
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<Level>>& levels) {
    std::vector<std::string> names;
    for (const auto& level : levels) {
        names.push_back(level->Name());
    }
    return names;
}

std::vector<std::string> CategoryIds() {
    std::vector<std::string> ids;
    for (const auto& category : DataMap::Data()) {
        ids.push_back(category->Id());
    }
    return ids;
}

// GetCategory throws for an unknown id, so a category that is missing cannot pass for an empty
// one.
std::vector<std::string> LevelsOf(std::string_view category) {
    return NamesOf(DataMap::GetCategory(category)->Levels());
}

// Copies the names out of the current snapshot; a level started later shows only in a new call.
std::vector<std::string> Started() { return NamesOf(*DataMap::StartedLevels()); }

// The fake clock stands at 2027-01-01T00:00:00Z.
class DataMapTest : public testing::StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        // Comes after the base SetUp, so that the data folder and the fake clock are already the
        // test's own.
        DataMap::Reset();
    }
    void TearDown() override {
        // The catalogue goes while the loop, the clock and the folder are still there; the base
        // TearDown removes them.
        DataMap::Reset();
        StorageFixture::TearDown();
    }

    // A fatal assertion leaves only this helper, not the test that called it. After a failure the
    // test runs on against the earlier catalogue.
    static void InitOrFail(const GameConfig& config) {
        auto error = DataMap::Init(config);
        ASSERT_FALSE(error) << error->ToString();
    }
};

TEST_F(DataMapTest, CategoriesComeInDisplayOrderWithTheirLevels) {
    GameConfig config;
    config.CategoryOrder = {"nature", "city", "empty"};
    config.Packs = {
        {"2026-01-01",
         {LevelEntry("bridge", {"city"}), LevelEntry("owl", {"animals", "nature"}),
          LevelEntry("plain", {}), LevelEntry("gem", {"rare"}),
          LevelEntry("castle", {"rare", "city"})}},
        {"2026-02-01", {LevelEntry("reef", {"sea", "animals"})}},
    };
    InitOrFail(config);

    // "all" leads, then the ids of CategoryOrder as listed, even "empty", which has no level. The
    // tags that the order does not mention follow by name: animals, rare, sea.
    EXPECT_EQ(CategoryIds(),
              (std::vector<std::string>{"all", "nature", "city", "empty", "animals", "rare", "sea"}));
    // The ids given in CategoryOrder are left out here; only "all" and the tags found on levels
    // remain.
    EXPECT_EQ(DataMap::CategoriesNames(),
              (std::vector<std::string>{"all", "animals", "rare", "sea"}));

    // Newer pack first; inside a pack by name.
    EXPECT_EQ(LevelsOf("all"), (std::vector<std::string>{"reef", "bridge", "owl", "plain"}));
    EXPECT_EQ(LevelsOf("city"), (std::vector<std::string>{"bridge", "castle"}));
    EXPECT_EQ(LevelsOf("rare"), (std::vector<std::string>{"castle", "gem"}));
    EXPECT_EQ(LevelsOf("animals"), (std::vector<std::string>{"reef", "owl"}));
    EXPECT_TRUE(DataMap::GetCategory("empty")->Levels().empty());

    // One object per level, whichever list shows it.
    EXPECT_EQ(DataMap::GetCategory("city")->Levels()[1], DataMap::GetCategory("rare")->Levels()[0]);

    ASSERT_EQ(DataMap::Packs().size(), 2u);
    // Packs come newest first too, but the levels inside one keep the order of the file, unlike
    // the category lists.
    EXPECT_EQ(NamesOf(DataMap::Packs()[0].Levels), std::vector<std::string>{"reef"});
    EXPECT_EQ(NamesOf(DataMap::Packs()[1].Levels),
              (std::vector<std::string>{"bridge", "owl", "plain", "gem", "castle"}));
}

TEST_F(DataMapTest, LevelsOfOnePackAreOrderedByNameIgnoringCase) {
    GameConfig config;
    config.Packs = {{"2026-03-01",
                     {LevelEntry("cherry", {"x"}), LevelEntry("Banana", {"x"}),
                      LevelEntry("apple", {"x"}), LevelEntry("Apple", {"x"}),
                      LevelEntry("level10", {"x"}), LevelEntry("level2", {"x"})}},
                    {"2026-03-02", {LevelEntry("zeta", {"x"})}}};
    InitOrFail(config);
    // "zeta" leads through its newer pack. The rest compare letter by letter, so "level10" stands
    // before "level2" because '1' sorts before '2'; the digits are not read as numbers.
    EXPECT_EQ(LevelsOf("x"), (std::vector<std::string>{"zeta", "apple", "Apple", "Banana",
                                                        "cherry", "level10", "level2"}));
}

TEST_F(DataMapTest, LevelKeysItsFilesByName) {
    GameConfig config;
    config.Packs = {{"2026-01-01",
                     {LevelConfig{{"city"}, "previews/2021/tower.v2.jpg", "bundles/tower", 3}}}};
    InitOrFail(config);
    const auto& level = *DataMap::GetCategory("city")->Levels()[0];
    // Only the last extension is cut off, so "tower.v2.jpg" keeps its inner dot.
    EXPECT_EQ(level.Name(), "tower.v2");
    EXPECT_EQ(level.PreviewRemotePath(), "previews/2021/tower.v2.jpg");
    EXPECT_EQ(level.PreviewLocalPath(), root / "Resources" / "LevelsPreviews" / "tower.v2.jpg");
    EXPECT_EQ(level.ContentRemotePath(), "Android/bundles/tower");
    // Named after the level and not after the data path, whose last part is just "tower". Bundle,
    // preview and progress file all share this one name, which is why two levels must not have the
    // same.
    EXPECT_EQ(level.ContentLocalPath(), root / "Content" / "tower.v2.bundle");
    EXPECT_EQ(level.ProgressState().Path(), root / "Data" / "tower.v2.bytes");
    EXPECT_EQ(level.ContentVersion(), 3);
    EXPECT_EQ(level.AccessDate(), *GameConfig::ParseDate("2026-01-01"));
}

TEST_F(DataMapTest, PacksOutLaterStayHiddenAndSetTheNextReleaseTime) {
    // The largest time stands for "no later pack known".
    EXPECT_EQ(DataMap::NextLevelsTime(), IClock::WallTime::max());

    GameConfig config;
    config.CategoryOrder = {"city"};
    config.Packs = {{"2026-12-31T23:59:00", {LevelEntry("now", {"city"})}},
                    {"2027-01-01T00:01:00", {LevelEntry("soon", {"soon-tag"})}},
                    {"2027-01-01T00:00:30", {LevelEntry("sooner", {"city"})}}};
    // At 00:00:00 the first pack has been out for a minute, while the others are 60 and 30 seconds
    // away. The next release is the nearer of the two, 00:00:30, although it comes last in the
    // file.
    InitOrFail(config);
    EXPECT_EQ(LevelsOf("all"), std::vector<std::string>{"now"});
    EXPECT_FALSE(DataMap::FindCategory("soon-tag"));
    EXPECT_EQ(DataMap::Packs().size(), 1u);
    EXPECT_EQ(DataMap::NextLevelsTime(), *GameConfig::ParseDate("2027-01-01T00:00:30"));

    // A pack dated exactly now is out.
    clock.AdvanceWall(1min);
    InitOrFail(config);
    // The newest date leads, so "soon" at 00:01:00 stands before "sooner" at 00:00:30.
    EXPECT_EQ(LevelsOf("all"), (std::vector<std::string>{"soon", "sooner", "now"}));
    ASSERT_TRUE(DataMap::FindCategory("soon-tag"));
    // A rebuild does not move the time back to "none".
    EXPECT_EQ(DataMap::NextLevelsTime(), *GameConfig::ParseDate("2027-01-01T00:00:30"));

    // Only a reset clears the stored release time, so the last check needs one before it can see
    // "none" again.
    DataMap::Reset();
    config.Packs.resize(1);
    InitOrFail(config);
    EXPECT_EQ(DataMap::NextLevelsTime(), IClock::WallTime::max());
}

TEST_F(DataMapTest, BannersKeepFileOrderAndARepeatedTagReplacesInPlace) {
    GameConfig config;
    config.Banners = {{"A", "banners/city.jpg", "city", 1},
                      {"B", "banners/sea.jpg", "sea", 2},
                      {"C", "banners/city-new.jpg", "city", 2}};
    InitOrFail(config);
    // Three entries but two tags: the third entry takes over place 0 from the first, and "sea"
    // stays at place 1.
    ASSERT_EQ(DataMap::Banners().size(), 2u);
    EXPECT_EQ(DataMap::Banners()[0]->Id(), "city");
    EXPECT_EQ(DataMap::Banners()[0]->RemoteDataPath(), "banners/city-new.jpg");
    EXPECT_EQ(DataMap::Banners()[1]->Id(), "sea");
    EXPECT_EQ(DataMap::Banners()[1]->LocalDataPath(), root / "Banners" / "sea.jpg");
    EXPECT_EQ(DataMap::FindBanner("sea"), DataMap::Banners()[1]);
    EXPECT_FALSE(DataMap::FindBanner("nature"));
}

TEST_F(DataMapTest, OnlyABannerOfAnotherVersionDropsItsCachedImageOncePerBuild) {
    GameConfig config;
    // Version 1 leaves a cached image alone; version 2 marks it for one reload per build.
    config.Banners = {{"", "b/keep.jpg", "keep", 1}, {"", "b/fresh.jpg", "fresh", 2}};
    InitOrFail(config);
    // The files are written after the build, so what gets dropped below depends on the banner's
    // version and not on what the build found on disk.
    WriteFile(root / "Banners" / "keep.jpg", "old");
    WriteFile(root / "Banners" / "fresh.jpg", "old");

    auto keep = DataMap::FindBanner("keep");
    auto fresh = DataMap::FindBanner("fresh");
    EXPECT_FALSE(keep->NeedsReload());
    EXPECT_TRUE(fresh->NeedsReload());
    keep->DropStaleImage();
    fresh->DropStaleImage();
    EXPECT_TRUE(std::filesystem::exists(root / "Banners" / "keep.jpg"));
    EXPECT_FALSE(std::filesystem::exists(root / "Banners" / "fresh.jpg"));

    // The image fetched again stays for the rest of this build...
    WriteFile(root / "Banners" / "fresh.jpg", "new");
    fresh->DropStaleImage();
    EXPECT_TRUE(std::filesystem::exists(root / "Banners" / "fresh.jpg"));
    // ...and the next loading pass drops it once more.
    InitOrFail(config);
    // The lookup is repeated because the build made new banner objects; one fetched before it has
    // already used up its drop.
    DataMap::FindBanner("fresh")->DropStaleImage();
    EXPECT_FALSE(std::filesystem::exists(root / "Banners" / "fresh.jpg"));
}

struct HostileCase {
    const char* What;
    LevelConfig Level;
};

class DataMapHostileTest : public DataMapTest,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(DataMapHostileTest, LevelThatWouldLeaveItsFolderIsSkippedWithALogLine) {
    GameConfig config;
    // The bad entry stands between two good ones, so the checks show that the levels before and
    // after it both survive. "after" comes first in the lists because one pack is sorted by name.
    config.Packs = {{"2026-01-01",
                     {LevelEntry("before", {"city"}), GetParam().Level,
                      LevelEntry("after", {"city"})}}};
    InitOrFail(config);
    EXPECT_EQ(LevelsOf("all"), (std::vector<std::string>{"after", "before"}));
    EXPECT_EQ(LevelsOf("city"), (std::vector<std::string>{"after", "before"}));
    EXPECT_EQ(DataMap::Packs()[0].Levels.size(), 2u);
    EXPECT_TRUE(log->Contains("[DataMap] Level skipped")) << ::testing::PrintToString(log->Messages());
}

// The cases spoil the preview path, the data path or a tag, one at a time. In "ParentTag" the
// level also has the good tag "city", yet it must not show up there: one refused tag drops the
// whole level, not just the tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataMapHostileTest,
    ::testing::Values(
        HostileCase{"ParentInPreview", {{"city"}, "../../PlayerData/PlayerData.jpg", "d/x", 1}},
        HostileCase{"ParentInPreviewMiddle", {{"city"}, "previews/../x.jpg", "d/x", 1}},
        HostileCase{"AbsolutePreview", {{"city"}, "/etc/passwd.jpg", "d/x", 1}},
        HostileCase{"BackslashName", {{"city"}, "previews/..\\..\\x.jpg", "d/x", 1}},
        HostileCase{"EmptyName", {{"city"}, "previews/.jpg", "d/x", 1}},
        HostileCase{"DotName", {{"city"}, "previews/..jpg", "d/x", 1}},
        HostileCase{"DirectoryOnly", {{"city"}, "previews/", "d/x", 1}},
        HostileCase{"EmptyPreview", {{"city"}, "", "d/x", 1}},
        HostileCase{"ControlCharacter", {{"city"}, "previews/a\nb.jpg", "d/x", 1}},
        HostileCase{"ParentInDataPath", {{"city"}, "previews/x.jpg", "../../x", 1}},
        HostileCase{"AbsoluteDataPath", {{"city"}, "previews/x.jpg", "/x", 1}},
        HostileCase{"EncodedParentInDataPath", {{"city"}, "previews/x.jpg", "%2e%2e/x", 1}},
        HostileCase{"EmptyDataPath", {{"city"}, "previews/x.jpg", "", 1}},
        HostileCase{"ParentTag", {{"city", ".."}, "previews/x.jpg", "d/x", 1}},
        HostileCase{"PathTag", {{"a/b"}, "previews/x.jpg", "d/x", 1}},
        HostileCase{"EmptyTag", {{""}, "previews/x.jpg", "d/x", 1}}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(DataMapTest, UnsafeBannersAndCategoryIdsAreSkippedWithALogLine) {
    GameConfig config;
    config.CategoryOrder = {"../up", "city"};
    config.Banners = {{"", "b/ok.jpg", "ok", 1},
                      {"", "b/x.jpg", "../../PlayerData/PlayerData", 1},
                      {"", "/abs/x.jpg", "abs", 1}};
    InitOrFail(config);
    // "city" stays although no level has it, while the refused id beside it leaves no category
    // behind.
    EXPECT_EQ(CategoryIds(), (std::vector<std::string>{"all", "city"}));
    ASSERT_EQ(DataMap::Banners().size(), 1u);
    EXPECT_EQ(DataMap::Banners()[0]->Id(), "ok");
    // Tag and path have messages of their own, so the log tells which field of the banner was
    // refused.
    EXPECT_TRUE(log->Contains("[DataMap] Banner skipped: unsafe banner tag"));
    EXPECT_TRUE(log->Contains("[DataMap] Banner skipped: unsafe banner path"));
    EXPECT_TRUE(log->Contains("[DataMap] Category skipped"));
}

TEST_F(DataMapTest, SecondLevelWithATakenNameIsSkipped) {
    GameConfig config;
    // Folder and extension differ, but both previews give the name "tower", and with it the same
    // progress and bundle files.
    config.Packs = {{"2026-01-01", {LevelEntry("tower", {"city"})}},
                    {"2026-02-01", {LevelConfig{{"sea"}, "other/tower.png", "d/t2", 1}}}};
    InitOrFail(config);
    EXPECT_EQ(LevelsOf("all"), std::vector<std::string>{"tower"});
    // The first entry in the file wins, even though the second one belongs to a newer pack.
    EXPECT_EQ(DataMap::GetCategory("all")->Levels()[0]->Tags(), std::vector<std::string>{"city"});
    // A skipped level does not create categories for its tags either.
    EXPECT_TRUE(DataMap::FindCategory("sea") == nullptr);
    EXPECT_TRUE(log->Contains("already taken"));
}

TEST_F(DataMapTest, LevelIsListedOnceEvenWithRepeatedTags) {
    GameConfig config;
    // The tag "all" names the built-in category to which the level belongs anyway, so it must not
    // add a second entry there.
    config.Packs = {{"2026-01-01", {LevelEntry("tower", {"city", "city", "all"})}}};
    InitOrFail(config);
    EXPECT_EQ(LevelsOf("all"), std::vector<std::string>{"tower"});
    EXPECT_EQ(LevelsOf("city"), std::vector<std::string>{"tower"});
}

// Order and Dates describe the broken configuration, with one pack for each date; Key is the
// element that the error has to name.
struct BrokenCase {
    const char* What;
    std::vector<std::string> Order;
    std::vector<std::string> Dates;
    const char* Key;
};

class DataMapBrokenTest : public DataMapTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(DataMapBrokenTest, FailsNamingTheKeyAndKeepsThePreviousCatalogue) {
    GameConfig good;
    good.Packs = {{"2026-01-01", {LevelEntry("tower", {"city"})}}};
    InitOrFail(good);

    GameConfig broken;
    broken.CategoryOrder = GetParam().Order;
    for (const auto& date : GetParam().Dates) {
        // Each pack carries a level tagged "sea", so a build that got through in part would show
        // up as that category at the end.
        broken.Packs.push_back({date, {LevelEntry("x" + date, {"sea"})}});
    }
    auto error = DataMap::Init(broken);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Key, GetParam().Key) << error->ToString();
    EXPECT_TRUE(log->Contains(GetParam().Key));
    EXPECT_EQ(LevelsOf("city"), std::vector<std::string>{"tower"});
    EXPECT_FALSE(DataMap::FindCategory("sea"));
}

// The first date is good in both date cases, so the error must name index 1 and the packs already
// read must be dropped. "2026-02-30" has the right form but is no day of the calendar.
// "BadFutureDate" shows that a pack still to come does not end the reading of dates.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataMapBrokenTest,
    ::testing::Values(BrokenCase{"RepeatedOrderId", {"city", "sea", "city"}, {}, "CategoryOrder[2]"},
                      BrokenCase{"AllInOrder", {"all"}, {}, "CategoryOrder[0]"},
                      BrokenCase{"BadDate", {}, {"2026-01-01", "2026-02-30"}, "Packs[1].Date"},
                      BrokenCase{"BadFutureDate", {}, {"2030-01-01", "soon"}, "Packs[1].Date"}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(DataMapTest, CatalogueBuiltOnAnotherThreadAppearsWholeOnlyWhenInstalled) {
    GameConfig old;
    old.Packs = {{"2026-01-01", {LevelEntry("tower", {"city"})}}};
    InitOrFail(old);

    // An empty progress file is enough for the new catalogue to count "reef" as started.
    WriteFile(root / "Data" / "reef.bytes", "");
    GameConfig config;
    config.CategoryOrder = {"sea"};
    config.Banners = {{"Sea", "banners/sea.jpg", "sea", 1}};
    config.Packs = {{"2026-01-01", {LevelEntry("reef", {"sea"}), LevelEntry("bay", {"sea", "rare"})}},
                    {"2026-03-01", {LevelEntry("wave", {"sea"})}},
                    {"2027-06-01", {LevelEntry("later", {"sea"})}}};
    std::shared_ptr<DataMap::Catalog> built;
    ConfigError error;
    std::thread worker([&] { built = DataMap::Build(config, error); });
    // The join comes before built and error are read, so the main thread never touches them while
    // the worker may still write.
    worker.join();
    ASSERT_TRUE(built) << error.ToString();

    // Built, not yet in place: the main thread still sees the old catalogue, all of it.
    EXPECT_EQ(CategoryIds(), (std::vector<std::string>{"all", "city"}));
    EXPECT_EQ(LevelsOf("all"), std::vector<std::string>{"tower"});
    EXPECT_TRUE(DataMap::Banners().empty());
    // The pack of June 2027 is in the built catalogue already, but its date must not show before
    // the catalogue is installed.
    EXPECT_EQ(DataMap::NextLevelsTime(), IClock::WallTime::max());

    DataMap::Install(std::move(built));
    EXPECT_EQ(CategoryIds(), (std::vector<std::string>{"all", "sea", "rare"}));
    // "bay" is tagged "rare" and therefore missing here, while the list of "sea" below has it.
    EXPECT_EQ(LevelsOf("all"), (std::vector<std::string>{"wave", "reef"}));
    EXPECT_EQ(LevelsOf("sea"), (std::vector<std::string>{"wave", "bay", "reef"}));
    EXPECT_EQ(DataMap::CategoriesNames(), (std::vector<std::string>{"all", "rare"}));
    ASSERT_EQ(DataMap::Banners().size(), 1u);
    EXPECT_EQ(DataMap::Packs().size(), 2u);
    EXPECT_EQ(Started(), std::vector<std::string>{"reef"});
    EXPECT_EQ(DataMap::NextLevelsTime(), *GameConfig::ParseDate("2027-06-01"));
    EXPECT_EQ(DataMap::GetCategory("sea")->Levels()[1], DataMap::GetCategory("rare")->Levels()[0]);

    // A level made on the worker joins the started set once the catalogue is in place.
    DataMap::GetCategory("sea")->Levels()[0]->ProgressState().Init({"i"}, 1);
    EXPECT_EQ(Started(), (std::vector<std::string>{"wave", "reef"}));
}

// Everything a screen can read of the catalogue in place, as text.
std::vector<std::string> Snapshot() {
    std::vector<std::string> lines;
    for (const auto& category : DataMap::Data()) {
        std::string line = category->Id() + ":";
        for (const auto& level : category->Levels()) {
            line += " " + level->Name();
        }
        lines.push_back(std::move(line));
    }
    for (const auto& pack : DataMap::Packs()) {
        std::string line = "pack:";
        for (const auto& level : pack.Levels) {
            line += " " + level->Name();
        }
        lines.push_back(std::move(line));
    }
    std::string started = "started:";
    // The started set is kept as one line in its own order, so a difference in order counts as
    // much as a missing level.
    for (const auto& name : Started()) {
        started += " " + name;
    }
    lines.push_back(std::move(started));
    lines.push_back("names: " + ::testing::PrintToString(DataMap::CategoriesNames()));
    return lines;
}

TEST_F(DataMapTest, LargeCatalogueBuiltOnAnotherThreadIsTheOneBuiltOnTheMainThread) {
    // Thousands of levels: unsafe entries, taken names, started levels and untagged ones all
    // through the file.
    static const char* const Tags[] = {"city", "sea", "rare", "forest", "night"};
    GameConfig config;
    config.CategoryOrder = {"sea", "city"};
    // Four packs of 700 levels, dated January to April 2026, are all out at the fixture's clock; n
    // counts through all 2800 entries.
    for (int p = 0; p < 4; ++p) {
        PackConfig pack{"2026-0" + std::to_string(p + 1) + "-01", {}};
        for (int i = 0; i < 700; ++i) {
            const int n = p * 700 + i;
            // Every 101st entry repeats the name before it: n = 101 becomes "level100" again and
            // is refused as taken.
            std::string name = "level" + std::to_string(n % 101 == 0 && n > 0 ? n - 1 : n);
            std::vector<std::string> tags;
            if (n % 13 != 0) {
                // Two tags are picked from n, so n = 7 gets "rare" and "sea". For some entries
                // both picks agree, as for n = 6 with "sea" twice, which brings in repeated tags
                // as well.
                tags = {Tags[n % 5], Tags[(n / 5) % 5]};
            }
            LevelConfig level = LevelEntry(name, tags);
            if (n % 97 == 0) {
                level.DataPath = "../outside";
            }
            // Written before either build, so both find the same started levels on disk.
            if (n % 50 == 7) {
                WriteFile(root / "Data" / (name + ".bytes"), "");
            }
            pack.Levels.push_back(std::move(level));
        }
        config.Packs.push_back(std::move(pack));
    }

    InitOrFail(config);
    const std::vector<std::string> inOneGo = Snapshot();
    const std::vector<std::string> warnings = log->Messages(spdlog::level::warn);
    // Makes sure that the comparison of warnings has something to compare: the data paths alone
    // spoil 29 entries, n = 0, 97 and so on up to 2716.
    ASSERT_GT(warnings.size(), 20u);
    // Cleared so that the second list holds only the warnings of the build on the worker.
    log->Clear();

    std::shared_ptr<DataMap::Catalog> built;
    ConfigError error;
    std::thread worker([&] { built = DataMap::Build(config, error); });
    worker.join();
    ASSERT_TRUE(built) << error.ToString();
    DataMap::Install(std::move(built));
    EXPECT_EQ(Snapshot(), inOneGo);
    // The entries it skipped are named alike, in file order.
    EXPECT_EQ(log->Messages(spdlog::level::warn), warnings);
}

TEST_F(DataMapTest, FailedBuildLeavesTheCatalogueInPlace) {
    GameConfig good;
    good.Packs = {{"2026-01-01", {LevelEntry("tower", {"city"})}}};
    InitOrFail(good);
    const auto tower = DataMap::GetCategory("city")->Levels()[0];

    GameConfig broken;
    broken.Packs = {{"not a date", {LevelEntry("reef", {"sea"})}}};
    ConfigError error;
    EXPECT_FALSE(DataMap::Build(broken, error));
    EXPECT_EQ(error.Key, "Packs[0].Date");
    // Compares the objects and not the names, so a catalogue rebuilt with equal content would fail
    // here.
    EXPECT_EQ(DataMap::GetCategory("city")->Levels()[0], tower);
    EXPECT_FALSE(DataMap::FindCategory("sea"));

    // Its levels still join the started set: the catalogue is still the one in place.
    tower->ProgressState().Init({"i"}, 1);
    EXPECT_EQ(Started(), std::vector<std::string>{"tower"});
}

TEST_F(DataMapTest, UnknownCategoryIsALookupError) {
    // An empty configuration is valid and still gives the "all" category.
    InitOrFail(GameConfig{});
    EXPECT_EQ(CategoryIds(), std::vector<std::string>{"all"});
    // GetCategory is for ids that must exist and throws otherwise; FindCategory answers null, for
    // callers that have to ask first.
    EXPECT_THROW(DataMap::GetCategory("city"), std::out_of_range);
    EXPECT_EQ(DataMap::FindCategory("city"), nullptr);
}

TEST_F(DataMapTest, StartedLevelsAreThoseWithAProgressFileInFileOrder) {
    WriteFile(root / "Data" / "c.bytes", "");
    WriteFile(root / "Data" / "a.bytes", "");
    WriteFile(root / "Data" / "untagged.bytes", "");
    GameConfig config;
    config.Packs = {{"2026-01-01", {LevelEntry("c", {"x", "y"}), LevelEntry("b", {"x"}),
                                    LevelEntry("untagged", {})}},
                    {"2026-02-01", {LevelEntry("a", {"x"})}}};
    InitOrFail(config);
    // File order, not the newest pack first as in the category lists. "b" has no progress file,
    // and "untagged" has one but belongs to no category, so neither is listed.
    EXPECT_EQ(Started(), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(DataMap::StartedLevelsCount(), 2);
}

TEST_F(DataMapTest, LevelJoinsTheStartedSetWhenItsProgressIsCreated) {
    GameConfig config;
    config.Packs = {{"2026-01-01", {LevelEntry("first", {"x"}), LevelEntry("second", {"x"}),
                                    LevelEntry("untagged", {})}}};
    InitOrFail(config);
    EXPECT_TRUE(Started().empty());

    // Gives null for an unknown name, and the calls below use the result unchecked, so they may
    // only ask for levels configured above.
    auto find = [](const std::string& name) {
        for (const auto& level : DataMap::GetCategory("all")->Levels()) {
            if (level->Name() == name) {
                return level;
            }
        }
        return std::shared_ptr<Level>();
    };
    // Holds on to the set as it is now, to show that later starts publish a new one and do not
    // change this one.
    const auto before = DataMap::StartedLevels();
    find("first")->ProgressState().Init({"i"}, 1);
    clock.AdvanceWall(1min);
    find("second")->ProgressState().Init({"i"}, 1);
    // Creates progress too, but the level has no tag, so the set stays at two.
    find("untagged")->ProgressState().Init({"i"}, 1);
    // Latest started first; a reader's earlier snapshot is left as it was.
    EXPECT_EQ(Started(), (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(before->empty());

    // Starting again does not list the level twice.
    find("first")->ProgressState().Init({"i"}, 1);
    EXPECT_EQ(DataMap::StartedLevelsCount(), 2);
}

TEST_F(DataMapTest, LevelOfAnEarlierBuildDoesNotJoinTheNewStartedSet) {
    GameConfig config;
    config.Packs = {{"2026-01-01", {LevelEntry("tower", {"x"})}}};
    InitOrFail(config);
    // The shared pointer keeps this level alive after the next build has replaced its catalogue,
    // as a screen still showing it would.
    const auto old = DataMap::GetCategory("x")->Levels()[0];
    InitOrFail(config);
    old->ProgressState().Init({"i"}, 1);
    EXPECT_TRUE(Started().empty());
    // The new level object sees the file, as a third build would.
    FlushSaves(old->ProgressState().Path());
    InitOrFail(config);
    EXPECT_EQ(Started(), std::vector<std::string>{"tower"});
    EXPECT_NE(DataMap::StartedLevels()->front(), old);
}

TEST_F(DataMapTest, CategoryNamesComeFromTheTextTableOrFallBackToTheId) {
    InitOrFail(GameConfig{{"city", "sea"}, {}, {}});
    auto city = DataMap::GetCategory("city");
    EXPECT_EQ(city->Name(), "city");
    // The key is a fixed prefix followed by the category's id. Any other key gets no text, which
    // makes "sea" fall back to its id below.
    Category::SetTextLookup([](const std::string& key) -> std::optional<std::string> {
        if (key == "CategoryName_city") {
            return "City";
        }
        if (key == "CategoryDescription_city") {
            return "Streets and towers";
        }
        return std::nullopt;
    });
    // The category was fetched before the table was set, so its name must be looked up on each
    // call and not stored when it is built.
    EXPECT_EQ(city->Name(), "City");
    EXPECT_EQ(city->Description(), "Streets and towers");
    EXPECT_EQ(DataMap::GetCategory("sea")->Name(), "sea");
    // The lookup is static and would otherwise still answer in the tests that follow.
    Category::SetTextLookup(nullptr);
}

// The banner preload against the content server, on the demo's catalogue: one banner per
// category, the "rare" one at another version than the cached one.
class DataMapPreloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        app.emplace(&server);
        DataMap::Reset();
        ConfigError error;
        const auto parsed =
            GameConfig::Parse(testing::ReadText(testing::DemoContent::Get().Server() / "config.json"), error);
        ASSERT_TRUE(parsed) << error.ToString();
        // Kept in the fixture so that a test can build the same catalogue again, as a further
        // loading pass would.
        config = *parsed;
        Build();
    }
    void TearDown() override {
        DataMap::Reset();
        app.reset();
        server.Stop();
    }

    void Build() {
        const auto error = DataMap::Init(config);
        ASSERT_FALSE(error) << error->ToString();
    }

    // Runs a preload to its end, from the main thread, as the loading scene does.
    void Preload() {
        bool resumedOnMainThread = false;
        // The flag comes in as a parameter and not as a capture. The coroutine writes to it after
        // the wait, and it lives in Preload(), which pumps frames until the task is done.
        auto flow = [](bool& onMain) -> Task<> {
            Task<> preload = DataMap::Preload();
            co_await preload;
            onMain = MainThreadHelper::IsMainThread();
        };
        const Task<> task = flow(resumedOnMainThread);
        ASSERT_TRUE(app->Finish(task));
        // Finish() only tells that the task has ended; taking the result raises a failure of the
        // preload.
        task.Result();
        EXPECT_TRUE(resumedOnMainThread);
    }

    std::size_t BannerRequests() const { return server.RequestCount("banners/*"); }

    // Counts what is on disk for the banners of the catalogue in place, so it is empty while no
    // catalogue is installed.
    std::vector<std::filesystem::path> CachedBanners() const {
        std::vector<std::filesystem::path> cached;
        for (const auto& banner : DataMap::Banners()) {
            if (std::filesystem::exists(banner->LocalDataPath())) {
                cached.push_back(banner->LocalDataPath());
            }
        }
        return cached;
    }

    LogCapture log;
    ContentServer server{testing::DemoContent::Get().Server()};
    // Declared after the server, so that it is destroyed before it even when a test ends early.
    std::optional<testing::ContentTestApp> app;
    GameConfig config;
};

TEST_F(DataMapPreloadTest, EveryBannerIsCachedOnceAndAStaleOneOncePerBuild) {
    const std::size_t banners = DataMap::Banners().size();
    ASSERT_GE(banners, 3u);
    const auto stale = DataMap::FindBanner("rare");
    // Without a banner of another version the request counts below would prove nothing about
    // reloading.
    ASSERT_TRUE(stale && stale->NeedsReload());

    Preload();
    EXPECT_EQ(CachedBanners().size(), banners);
    EXPECT_EQ(BannerRequests(), banners);
    for (const auto& banner : DataMap::Banners()) {
        EXPECT_EQ(testing::ReadText(banner->LocalDataPath()),
                  testing::ReadText(testing::DemoContent::Get().Server() / banner->RemoteDataPath()))
            << banner->Id();
    }

    // The same build again: everything comes from the cache.
    Preload();
    EXPECT_EQ(BannerRequests(), banners);

    // The next loading pass fetches the banner of another version once more, and only it.
    Build();
    Preload();
    // With three banners the counts would run 3, 3, 4: all of them, none, then the stale one
    // alone.
    EXPECT_EQ(BannerRequests(), banners + 1);
    // One request from the first preload and one from the preload after the rebuild.
    EXPECT_EQ(server.RequestCount(stale->RemoteDataPath()), 2u);
    EXPECT_EQ(CachedBanners().size(), banners);
}

TEST_F(DataMapPreloadTest, ACatalogueBeingBuiltPreloadsItsBannersBeforeItIsInPlace) {
    DataMap::Reset();
    Task<> preload;
    int bannersMade = 0;
    std::shared_ptr<DataMap::Catalog> built;
    ConfigError error;
    // Built on a worker, as the loading flow does; the banners' downloads start from there.
    auto build = [&]() -> Task<> {
        co_await SwitchToThreadPool();
        // The callback gets the catalogue as soon as its banners exist, while Build() is still at
        // work. The started preload is stored outside, because it may well outlast the build.
        built = DataMap::Build(config, error, [&](const std::shared_ptr<DataMap::Catalog>& catalog) {
            preload = DataMap::Preload(catalog);
            ++bannersMade;
        });
    };
    const Task<> building = build();
    ASSERT_TRUE(app->Finish(building));
    ASSERT_TRUE(built) << error.ToString();
    // The callback must run exactly once per build, or the banners would be fetched twice.
    EXPECT_EQ(bannersMade, 1);
    ASSERT_TRUE(app->Finish(preload));
    preload.Result();
    // The downloads are done, yet the catalogue is not installed, so the main thread sees no
    // banners.
    EXPECT_TRUE(DataMap::Banners().empty());

    // Once in place, the banners are in the cache and the stale one is fetched no more.
    DataMap::Install(std::move(built));
    EXPECT_EQ(CachedBanners().size(), DataMap::Banners().size());
    const std::size_t requests = BannerRequests();
    EXPECT_EQ(requests, DataMap::Banners().size());
    // The preload during the build has used up the one reload of this banner, and installing does
    // not bring it back.
    EXPECT_FALSE(DataMap::FindBanner("rare")->NeedsReload());
    Preload();
    EXPECT_EQ(BannerRequests(), requests);
}

TEST_F(DataMapPreloadTest, ACachedBannerIsLeftToTheScreenThatShowsIt) {
    Preload();
    const std::size_t requests = BannerRequests();
    // Spoilt in the cache: the preload does not open cached files, the banner's own load finds
    // the fault and fetches the picture again.
    const auto banner = DataMap::Banners().front();
    // A stale banner would not serve here, since a preload might drop its file and fetch it again
    // for that reason alone.
    ASSERT_FALSE(banner->NeedsReload());
    testing::WriteText(banner->LocalDataPath(), "not a picture");
    Preload();
    EXPECT_EQ(BannerRequests(), requests);
    EXPECT_EQ(testing::ReadText(banner->LocalDataPath()), "not a picture");

    const Task<std::unique_ptr<SpriteSource>> load = banner->GetSprite();
    ASSERT_TRUE(app->Finish(load));
    // A reference into the task's result, so load must stay alive while the sprite is in use.
    const std::unique_ptr<SpriteSource>& sprite = load.Result();
    ASSERT_TRUE(sprite);
    sprite->Dispose();
    // The additional request comes from the banner's own load, which could not open the spoilt
    // file.
    EXPECT_EQ(BannerRequests(), requests + 1);
}

TEST_F(DataMapPreloadTest, AllBannersAreFetchedSideBySide) {
    const std::size_t banners = DataMap::Banners().size();
    // Every first request hangs: the preload only gets them all in flight if it starts them at once.
    server.AddFault(Fault("silence@banners/*#" + std::to_string(banners)));
    const Task<> preload = DataMap::Preload();
    // A preload that went one by one would have a single request hanging and never reach this
    // count, so the wait would run out after ten seconds.
    EXPECT_TRUE(server.WaitForStalled(banners, std::chrono::seconds(10)));
    EXPECT_FALSE(preload.IsCompleted());
    // Let them go: each answers 503 and is tried again, which the server now answers.
    server.ReleaseStalled();
    ASSERT_TRUE(app->Finish(preload));
    preload.Result();
    EXPECT_EQ(CachedBanners().size(), banners);
}

TEST_F(DataMapPreloadTest, BannersThatCannotBeHadDoNotFailThePreload) {
    const auto missing = DataMap::Banners().front();
    server.AddFault(Fault("404@" + missing->RemoteDataPath()));
    Preload();
    // Exactly one banner is missing: the refused one does not hold up the others.
    EXPECT_EQ(CachedBanners().size(), DataMap::Banners().size() - 1);
    EXPECT_FALSE(std::filesystem::exists(missing->LocalDataPath()));

    // With the server gone nothing can be had, and the preload still ends normally.
    for (const auto& banner : DataMap::Banners()) {
        // The cache is emptied so that a file left from the first preload cannot hide a failed
        // download. Removing the banner that was never cached does no harm, as remove() only
        // reports that there was nothing.
        std::filesystem::remove(banner->LocalDataPath());
    }
    ASSERT_TRUE(server.SetRefusing(true));
    Preload();
    EXPECT_TRUE(CachedBanners().empty());
}

}  // namespace
}  // namespace orvia
