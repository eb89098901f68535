/*
 * Checks that configuration text is either read into a GameConfig or refused with an error naming
 * the key at fault, and that its date strings become wall-clock times. The central check compares
 * two routes: GameConfig::Parse on the raw text, and nlohmann's parser followed by
 * GameConfig::FromDocument, which must agree on good, odd and damaged input alike. ToJson closes
 * the loop, since its output has to parse back to an equal configuration and also serves as the
 * base text for the damaged copies. Malformed files and accepted dates are tables run through
 * parameterized tests, so a new case is one more row.
 */
#include "content/GameConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <vector>

#include <chrono>
#include <string>

namespace orvia {
namespace {

using namespace std::chrono;

// Besides the known keys this text carries Extra, Comment and Unknown, one at each kind of depth,
// so that the reader has to skip keys it doesn't know, nested values included. A level without
// tags and a pack without levels show that empty arrays are valid.
constexpr const char* GoodConfig = R"({
  "CategoryOrder": ["nature", "city"],
  "Banners": [
    {"Title": "Cities", "Path": "banners/city.jpg", "Tag": "city", "Version": 2, "Extra": 1}
  ],
  "Packs": [
    {"Date": "2021-06-15", "Levels": [
      {"Tags": ["city", "rare"], "PreviewPath": "previews/tower.jpg",
       "DataPath": "levels/tower", "Version": 3, "Comment": "ignored"},
      {"Tags": [], "PreviewPath": "previews/lake.jpg", "DataPath": "levels/lake", "Version": 1}
    ]},
    {"Date": "2021-07-01T10:00:00", "Levels": []}
  ],
  "Unknown": {"deep": [1, 2, 3]}
})";

// The sizes are asserted before any element is indexed, because a short vector would otherwise be
// read past its end. The expected structs list their members in declaration order, so reordering
// the fields of CategoryConfig or LevelConfig changes what these lines mean.
TEST(GameConfigTest, ReadsEveryKeyOfAGoodFile) {
    ConfigError error;
    auto config = GameConfig::Parse(GoodConfig, error);
    ASSERT_TRUE(config) << error.ToString();

    EXPECT_EQ(config->CategoryOrder, (std::vector<std::string>{"nature", "city"}));
    ASSERT_EQ(config->Banners.size(), 1u);
    EXPECT_EQ(config->Banners[0], (CategoryConfig{"Cities", "banners/city.jpg", "city", 2}));
    ASSERT_EQ(config->Packs.size(), 2u);
    EXPECT_EQ(config->Packs[0].Date, "2021-06-15");
    ASSERT_EQ(config->Packs[0].Levels.size(), 2u);
    EXPECT_EQ(config->Packs[0].Levels[0],
              (LevelConfig{{"city", "rare"}, "previews/tower.jpg", "levels/tower", 3}));
    EXPECT_EQ(config->Packs[0].Levels[1].Tags, std::vector<std::string>{});
    EXPECT_EQ(config->Packs[1].Date, "2021-07-01T10:00:00");
    EXPECT_TRUE(config->Packs[1].Levels.empty());
}

// The expected text is compared byte for byte: no whitespace, the keys in a fixed order and the
// unknown keys gone. The date with a time keeps its original spelling, since Date is held as text
// and not normalized.
TEST(GameConfigTest, LocalCopyHoldsExactlyTheKnownKeysInFileOrder) {
    ConfigError error;
    auto config = GameConfig::Parse(GoodConfig, error);
    ASSERT_TRUE(config);
    const std::string json = config->ToJson();
    EXPECT_EQ(json,
              R"({"CategoryOrder":["nature","city"],)"
              R"("Banners":[{"Title":"Cities","Path":"banners/city.jpg","Tag":"city","Version":2}],)"
              R"("Packs":[{"Date":"2021-06-15","Levels":[)"
              R"({"Tags":["city","rare"],"PreviewPath":"previews/tower.jpg","DataPath":"levels/tower","Version":3},)"
              R"({"Tags":[],"PreviewPath":"previews/lake.jpg","DataPath":"levels/lake","Version":1}]},)"
              R"({"Date":"2021-07-01T10:00:00","Levels":[]}]})");
    // Reading the output back must give an equal object, so nothing that GameConfig compares may
    // be lost on the way through ToJson.
    auto again = GameConfig::Parse(json, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *config);
}

// What the full reader makes of the text: the parsed tree, then the configuration read from it.
std::optional<GameConfig> ReadThroughTheTree(const std::string& text) {
    nlohmann::json document;
    try {
        // The parser reports bad syntax by throwing. That becomes an empty optional here, the same
        // shape in which Parse reports a refusal, so the two results can be compared directly.
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    ConfigError error;
    return GameConfig::FromDocument(document, error);
}

// A plain file is read in one pass without building the JSON tree; whatever the text, the
// outcome must be the tree's.
TEST(GameConfigTest, EveryTextReadsAsTheJsonTreeSaysWhetherPlainOrNot) {
    ConfigError goodError;
    // The compact text that ToJson writes, without unknown keys or spare whitespace. The list
    // below starts from it and the random damage further down is applied to it.
    const std::string stored = GameConfig::Parse(GoodConfig, goodError)->ToJson();
    // The version numbers sit on the edges of a 32-bit int: 2147483648 is one above the largest
    // value and -2147483648 is exactly the smallest. 1.0 is a whole number written as a fraction,
    // and 01 is no JSON number at all because of its leading zero. In the fourth text the keys
    // come in another order than the one ToJson writes.
    const std::vector<std::string> texts = {
        stored,
        GoodConfig,
        nlohmann::json::parse(stored).dump(2),
        R"({"Packs":[{"Levels":[{"Version":-0,"DataPath":"d","PreviewPath":"p/x.jpg","Tags":["a"]}],"Date":"2021-01-01"}],)"
        R"("Banners":[],"CategoryOrder":[]})",
        // Escapes, other scripts and a repeated key are the tree's to read.
        R"({"CategoryOrder":["ci\u0074y","caf\u00e9","\u00e9t\u00e9"],"Banners":[],"Packs":[]})",
        R"({"CategoryOrder":["a"],"CategoryOrder":["b"],"Banners":[],"Packs":[]})",
        " \t\r\n{\"CategoryOrder\":[],\"Banners\":[],\"Packs\":[]}\n ",
        // And what is wrong stays wrong.
        R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"d","Levels":[{"Tags":[],"PreviewPath":"p","DataPath":"d","Version":1.0}]}]})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"d","Levels":[{"Tags":[],"PreviewPath":"p","DataPath":"d","Version":2147483648}]}]})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"d","Levels":[{"Tags":[],"PreviewPath":"p","DataPath":"d","Version":-2147483648}]}]})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"d","Levels":[{"Tags":[],"PreviewPath":"p","DataPath":"d","Version":01}]}]})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"d","Levels":[{"Tags":[],"PreviewPath":"p","DataPath":"d"}]}]})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[]} {})",
        R"({"CategoryOrder":[],"Banners":[],"Packs":[],})",
        R"({"CategoryOrder":[],"Banners":[]})",
        "",
    };
    for (const std::string& text : texts) {
        ConfigError error;
        // Only the outcome is compared: both empty, or both holding equal configurations. The
        // error texts of the two routes may differ.
        EXPECT_EQ(GameConfig::Parse(text, error), ReadThroughTheTree(text)) << text;
    }

    // Damaged copies of the stored file: a byte replaced, dropped or doubled.
    const std::string bytes = "{}[],:\"\\ -0123456789.eEa\x7f\xc3";
    // The fixed seed gives the same sequence on each run, so a text that fails once fails again.
    std::mt19937 random(17);
    for (int i = 0; i < 3000; ++i) {
        // Each round starts from a fresh copy, so a text carries one damage and never the sum of
        // earlier ones.
        std::string text = stored;
        const std::size_t at = random() % text.size();
        // A replacement may happen to pick the byte already there, and a dropped digit can leave a
        // valid file with another version. Neither needs special handling, because the check asks
        // for agreement between the readers and not for failure.
        switch (random() % 3) {
            case 0: text[at] = bytes[random() % bytes.size()]; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, text[at]); break;
        }
        ConfigError error;
        // ASSERT rather than EXPECT: the first disagreement ends the test and prints its text,
        // where going on could print thousands.
        ASSERT_EQ(GameConfig::Parse(text, error), ReadThroughTheTree(text)) << text;
    }
}

// What becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores, as googletest requires. Key is the path from the root to the offending
// value, with array positions counted from zero, as in Packs[0].Levels[1].Version.
struct MalformedCase {
    const char* What;
    const char* Json;
    const char* Key;
};

class GameConfigMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// The key has to appear both in the Key field and inside ToString, so whoever reads only the
// printed error still learns where the file is wrong.
TEST_P(GameConfigMalformedTest, FailsNamingTheKey) {
    ConfigError error;
    auto config = GameConfig::Parse(GetParam().Json, error);
    EXPECT_FALSE(config);
    EXPECT_EQ(error.Key, GetParam().Key) << error.ToString();
    EXPECT_FALSE(error.Message.empty());
    EXPECT_NE(error.ToString().find(GetParam().Key), std::string::npos);
}

// A valid level and pack to build the broken files from.
#define LEVEL R"({"Tags":["city"],"PreviewPath":"p/a.jpg","DataPath":"d/a","Version":1})"
// Put in front of a broken banner, this valid one moves the fault to index 1. That shows the
// reported index is counted and isn't a constant zero.
#define BANNER R"({"Title":"T","Path":"b/c.jpg","Tag":"city","Version":1})"
// Opening and closing brackets are separate macros because adjacent string literals are joined in
// order: four times ten opening brackets, then four times ten closing ones, leave the array
// balanced. The text is therefore valid JSON, refused for its depth alone.
#define DEEP10 "[[[[[[[[[["
#define DEEP10C "]]]]]]]]]]"
// Forty nested arrays: more than any catalogue has a use for.
#define DEEP DEEP10 DEEP10 DEEP10 DEEP10 DEEP10C DEEP10C DEEP10C DEEP10C

INSTANTIATE_TEST_SUITE_P(
    Cases, GameConfigMalformedTest,
    ::testing::Values(
        MalformedCase{"NotJson", R"({"CategoryOrder": [)", ""},
        MalformedCase{"NestedTooDeep", "{\"CategoryOrder\": " DEEP "}", ""},
        MalformedCase{"TopIsArray", R"([])", ""},
        MalformedCase{"NoCategoryOrder", R"({"Banners":[],"Packs":[]})", "CategoryOrder"},
        MalformedCase{"CategoryOrderNotArray", R"({"CategoryOrder":"city","Banners":[],"Packs":[]})",
                      "CategoryOrder"},
        MalformedCase{"CategoryOrderNumber", R"({"CategoryOrder":["a",2],"Banners":[],"Packs":[]})",
                      "CategoryOrder[1]"},
        MalformedCase{"NoBanners", R"({"CategoryOrder":[],"Packs":[]})", "Banners"},
        MalformedCase{"BannerNotObject", R"({"CategoryOrder":[],"Banners":[3],"Packs":[]})",
                      "Banners[0]"},
        MalformedCase{"BannerWithoutTag",
                      R"({"CategoryOrder":[],"Banners":[)" BANNER
                      R"(,{"Title":"T","Path":"p","Version":1}],"Packs":[]})",
                      "Banners[1].Tag"},
        MalformedCase{"BannerVersionText",
                      R"({"CategoryOrder":[],"Banners":[{"Title":"T","Path":"p","Tag":"t","Version":"1"}],"Packs":[]})",
                      "Banners[0].Version"},
        MalformedCase{"BannerTitleNull",
                      R"({"CategoryOrder":[],"Banners":[{"Title":null,"Path":"p","Tag":"t","Version":1}],"Packs":[]})",
                      "Banners[0].Title"},
        MalformedCase{"NoPacks", R"({"CategoryOrder":[],"Banners":[]})", "Packs"},
        MalformedCase{"PackWithoutDate",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Levels":[]}]})",
                      "Packs[0].Date"},
        MalformedCase{"PackDateNumber",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":20210615,"Levels":[]}]})",
                      "Packs[0].Date"},
        MalformedCase{"LevelsNotArray",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"2021-01-01","Levels":{}}]})",
                      "Packs[0].Levels"},
        MalformedCase{"LevelVersionFraction",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"2021-01-01","Levels":[)" LEVEL
                      R"(,{"Tags":[],"PreviewPath":"p/b.jpg","DataPath":"d/b","Version":1.5}]}]})",
                      "Packs[0].Levels[1].Version"},
        MalformedCase{"LevelVersionTooLarge",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"2021-01-01","Levels":[{"Tags":[],"PreviewPath":"p/b.jpg","DataPath":"d/b","Version":2147483648}]}]})",
                      "Packs[0].Levels[0].Version"},
        MalformedCase{"LevelTagNotText",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"2021-01-01","Levels":[{"Tags":["a",{}],"PreviewPath":"p/b.jpg","DataPath":"d/b","Version":1}]}]})",
                      "Packs[0].Levels[0].Tags[1]"},
        MalformedCase{"LevelWithoutDataPath",
                      R"({"CategoryOrder":[],"Banners":[],"Packs":[{"Date":"2021-01-01","Levels":[]},{"Date":"2021-01-02","Levels":[{"Tags":[],"PreviewPath":"p/b.jpg","Version":1}]}]})",
                      "Packs[1].Levels[0].DataPath"},
        MalformedCase{"KeysAreCaseSensitive",
                      R"({"categoryOrder":[],"Banners":[],"Packs":[]})", "CategoryOrder"}),
    [](const auto& info) { return std::string(info.param.What); });

#undef LEVEL
#undef BANNER

struct DateCase {
    const char* Text;
    std::int64_t UnixSeconds;
};

class GameConfigDateTest : public ::testing::TestWithParam<DateCase> {};

// The cast to seconds drops the fraction, which is why the row ending in .750 expects the same
// number as the row without it.
TEST_P(GameConfigDateTest, ReadsTheFormsAConfigurationUses) {
    auto date = GameConfig::ParseDate(GetParam().Text);
    ASSERT_TRUE(date) << GetParam().Text;
    EXPECT_EQ(duration_cast<seconds>(date->time_since_epoch()).count(), GetParam().UnixSeconds)
        << GetParam().Text;
}

// Midnight of 2021-06-15 is 1623715200, and ten hours add 36000 to make 1623751200. Text without
// an offset is taken as UTC. An offset is subtracted to reach UTC: 12:00 at +02:00 and 05:30 at
// -04:30 are both 10:00. Slashes are accepted with the year first or with the month first, and
// surrounding spaces are ignored.
INSTANTIATE_TEST_SUITE_P(
    Forms, GameConfigDateTest,
    ::testing::Values(DateCase{"2021-06-15", 1623715200},
                      DateCase{"2021-06-15T10:00:00", 1623751200},
                      DateCase{"2021-06-15 10:00", 1623751200},
                      DateCase{"2021-06-15T10:00:00.750", 1623751200},
                      DateCase{"2021-06-15T10:00:00Z", 1623751200},
                      DateCase{"2021-06-15T12:00:00+02:00", 1623751200},
                      DateCase{"2021-06-15T05:30:00-0430", 1623751200},
                      DateCase{"2021/6/15", 1623715200},
                      DateCase{"06/15/2021", 1623715200},
                      DateCase{"6/15/2021 10:00:00", 1623751200},
                      DateCase{"  2024-02-29  ", 1709164800},
                      DateCase{"1970-01-01", 0}));

// Several of these are one step outside a valid form: 2021 is no leap year, April has 30 days,
// hour 24 and minute 60 are past the end, an hour needs its minutes, and a decimal point needs
// digits after it.
TEST(GameConfigTest, RefusesTextThatIsNoDate) {
    for (const char* text : {"", "tomorrow", "2021-13-01", "2021-02-29", "2021-04-31",
                             "2021-06-15T24:00:00", "2021-06-15T10:60", "2021-06-15T10",
                             "2021-06-15T10:00:00+15:00", "2021-06-15x", "2021-06", "15.06.2021",
                             "2021-06-15T10:00:00.", "0000-01-01", "06/15/21"}) {
        EXPECT_FALSE(GameConfig::ParseDate(text)) << '"' << text << '"';
    }
}

// A well-formed date outside the clock's range is clamped to the nearest end instead of being
// refused or wrapping round, so it still sorts before or after ordinary dates.
TEST(GameConfigTest, DatesBeyondTheClockSaturate) {
    EXPECT_EQ(GameConfig::ParseDate("9999-12-31"), IClock::WallTime::max());
    EXPECT_EQ(GameConfig::ParseDate("0001-01-01"), IClock::WallTime::min());
    const auto fraction = GameConfig::ParseDate("2021-06-15T10:00:00.123456789");
    ASSERT_TRUE(fraction);
    // The remainder of a division by one billion leaves the part below a second, which shows that
    // all nine digits survive the conversion.
    EXPECT_EQ(duration_cast<nanoseconds>(fraction->time_since_epoch()).count() % 1'000'000'000,
              123456789);
}

}  // namespace
}  // namespace orvia
