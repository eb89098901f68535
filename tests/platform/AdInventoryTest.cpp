/*
 * Checks parsing, validation, writing and weighted picking of an ad inventory held as JSON. The
 * tests share one well-formed document: two of them parse it unchanged, while the refusal test
 * breaks a fresh copy in one place per case and searches the error text for the reason. Parse
 * reports failure through its result and explains it in the string passed to it, so the tests that
 * go on to use the inventory assert the result first.
 */
#include "platform/AdInventory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace orvia {
namespace {

using Json = nlohmann::json;

// A small inventory: a rewarded unit with two videos (weights 1 and 3) and an interstitial unit
// whose only creative is switched off.
Json Sample() {
    // The tests below address this document by position and by value, so a reordering or a changed
    // number breaks them: unit 0 must hold a before b, and the portrait file of c must precede its
    // landscape one.
    return Json::parse(R"({
      "AdUnits": [
        {"AdUnitId": "rewarded", "Creatives": [
          {"Id": "a", "Kind": "rewarded", "Files": [{"Path": "ads/rewarded/a.webm", "Width": 540, "Height": 960}],
           "ClickUrl": "https://orvia.example/a", "Duration": 15.0, "Weight": 1},
          {"Id": "b", "Kind": "rewarded", "Files": [{"Path": "ads/rewarded/b.mp4", "Width": 540, "Height": 960}],
           "ClickUrl": "https://orvia.example/b", "Duration": 14.5, "Weight": 3}]},
        {"AdUnitId": "interstitial", "Creatives": [
          {"Id": "c", "Kind": "interstitial", "Files": [
             {"Path": "ads/i/c-portrait.jpg", "Width": 720, "Height": 1280},
             {"Path": "ads/i/c-landscape.jpg", "Width": 1280, "Height": 720}],
           "ClickUrl": "http://orvia.example/c", "CloseDelay": 5, "Weight": 0}]}
      ]})");
}

TEST(AdInventoryTest, ReadsEveryFieldAndWritesTheSameDocumentBack) {
    std::string error;
    const auto inventory = AdInventory::Parse(Sample().dump(), error);
    ASSERT_TRUE(inventory) << error;
    ASSERT_EQ(inventory->Units.size(), 2u);
    const AdCreative& b = inventory->Units[0].Creatives[1];
    EXPECT_EQ(b.Kind, AdCreativeKind::Rewarded);
    EXPECT_EQ(b.Files[0].Path, "ads/rewarded/b.mp4");
    EXPECT_DOUBLE_EQ(b.Duration, 14.5);
    EXPECT_EQ(b.Weight, 3);
    const AdCreative& c = inventory->Units[1].Creatives[0];
    EXPECT_DOUBLE_EQ(c.CloseDelay, 5.0);
    EXPECT_TRUE(c.Files[0].IsPortrait());
    EXPECT_FALSE(c.Files[1].IsPortrait());

    // The second parse reads what the first inventory wrote, and the two outputs are compared with
    // each other instead of with the sample text. Key order and number format may thus differ from
    // the sample, but a field lost or altered on the way through shows up.
    const auto again = AdInventory::Parse(inventory->ToJson(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->ToJson(), inventory->ToJson());
}

TEST(AdInventoryTest, RefusesMalformedDocumentsNamingTheKey) {
    struct Case {
        const char* What;
        // Changes the document in place; the indices it uses assume the layout of Sample().
        std::function<void(Json&)> Edit;
        // Only a fragment of the message, looked up with find, so a case may leave out the leading
        // path or the varying end.
        const char* Expected;
    };
    const Case cases[] = {
        {"no units", [](Json& j) { j.erase("AdUnits"); }, "AdUnits: missing"},
        {"unit id repeated", [](Json& j) { j["AdUnits"][1]["AdUnitId"] = "rewarded"; }, "AdUnits[1].AdUnitId: \"rewarded\" is listed twice"},
        {"unknown kind", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Kind"] = "popup"; }, "AdUnits[0].Creatives[0].Kind"},
        {"path outside ads/", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Files"][0]["Path"] = "Android/x.bundle"; },
         "Files[0].Path: \"Android/x.bundle\" is not a plain path below ads/"},
        {"path climbing out", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Files"][0]["Path"] = "ads/../config.json"; },
         "is not a plain path below ads/"},
        {"path with a query", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Files"][0]["Path"] = "ads/a.webm?x=1"; },
         "is not a plain path below ads/"},
        {"huge picture", [](Json& j) { j["AdUnits"][1]["Creatives"][0]["Files"][0]["Width"] = 100000; },
         "Files[0].Width: 100000 is outside 1..4096"},
        {"rewarded with two files",
         [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Files"].push_back(j["AdUnits"][0]["Creatives"][0]["Files"][0]); },
         "a rewarded video has exactly one file"},
        {"rewarded without duration", [](Json& j) { j["AdUnits"][0]["Creatives"][0].erase("Duration"); }, "Duration: missing"},
        {"endless video", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Duration"] = 1e9; }, "Duration: 1000000000.0 is outside"},
        {"negative weight", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Weight"] = -1; }, "Weight: -1 is outside 0..1000"},
        {"click into a file", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["ClickUrl"] = "file:///etc/passwd"; },
         "ClickUrl: \"file:///etc/passwd\" is not an http or https address"},
        {"id with a slash", [](Json& j) { j["AdUnits"][0]["Creatives"][0]["Id"] = "a/b"; }, "Id: \"a/b\" is not a plain name"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one edit from being masked by the error of an earlier
        // one.
        Json json = Sample();
        c.Edit(json);
        std::string error;
        // EXPECT instead of ASSERT lets the remaining cases run after a failure, and What tells
        // which case it was.
        EXPECT_FALSE(AdInventory::Parse(json.dump(), error)) << c.What;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << ": " << error;
    }
    std::string error;
    // Broken syntax has to be given as raw text, because dumping an edited Json value yields
    // well-formed JSON.
    EXPECT_FALSE(AdInventory::Parse("{\"AdUnits\": [", error));
    EXPECT_NE(error.find("not well-formed JSON"), std::string::npos) << error;
}

TEST(AdInventoryTest, PicksByWeightAmongTheCreativesOfTheAskedKind) {
    std::string error;
    const auto inventory = AdInventory::Parse(Sample().dump(), error);
    ASSERT_TRUE(inventory) << error;
    std::map<std::string, int> picked;
    // The caller supplies the number that decides the pick, so the counts are exact and not a
    // matter of chance. The weights add up to 1 + 3 = 4, and 400 consecutive values make 100 full
    // rounds of 4: one pick of a and three of b in each, hence 100 and 300.
    for (std::uint64_t value = 0; value < 400; ++value) {
        const AdCreative* creative = inventory->Pick("rewarded", AdCreativeKind::Rewarded, value);
        ASSERT_NE(creative, nullptr);
        ++picked[creative->Id];
    }
    EXPECT_EQ(picked["a"], 100);
    EXPECT_EQ(picked["b"], 300);
    // No fill: a unit whose creatives all weigh 0, a kind the unit does not serve, an unknown unit.
    EXPECT_EQ(inventory->Pick("interstitial", AdCreativeKind::Interstitial, 7), nullptr);
    EXPECT_EQ(inventory->Pick("rewarded", AdCreativeKind::Interstitial, 7), nullptr);
    EXPECT_EQ(inventory->Pick("banner", AdCreativeKind::Banner, 7), nullptr);
}

}  // namespace
}  // namespace orvia
