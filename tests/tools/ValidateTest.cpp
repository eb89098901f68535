/*
 * These tests run the content validator over a small generated demo tree and over damaged copies
 * of it. The tree is generated once for the suite; a test that needs a fault copies it, edits JSON
 * files or bundle entries in the copy, runs the validator there and looks for expected text in the
 * printed problems. Tables of faults drive the two broad tests, one fault per copy and then all
 * the combinable ones in a single copy. Further tests cover warnings, house ads, levels that are
 * unfair to the player and the difficulty report.
 */
#include "content/BundleArchive.h"
#include "demo/DemoGenerator.h"
#include "image/Surface.h"
#include "tools/ToolsTestSupport.h"
#include "validate/ContentValidator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvia {
namespace {

using Json = nlohmann::ordered_json;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// The ordered JSON type keeps the keys in their original order, so only the edit changes the
// structure. Parsing throws on malformed text, so a fault that ruins the syntax of a file cannot
// be followed by another edit of it.
void EditJson(const std::filesystem::path& path, const std::function<void(Json&)>& edit) {
    Json json = Json::parse(ReadText(path));
    edit(json);
    WriteText(path, json.dump(2));
}

// Reads all entries into memory, lets the edit change, add or rename them, and writes the bundle
// anew. The ASSERT macros need a void function and leave only this one: the calling test goes on
// after a failure, with the failure recorded.
void EditBundle(const std::filesystem::path& path, const std::function<void(std::vector<BundleEntry>&)>& edit) {
    std::string error;
    std::vector<BundleEntry> entries;
    {
        // The archive goes out of scope with this block, before Write replaces the file at the
        // same path.
        const auto archive = BundleArchive::Open(path, error);
        ASSERT_NE(archive, nullptr) << error;
        for (const std::string& name : archive->EntryNames()) {
            BundleEntry entry{name, {}};
            ASSERT_TRUE(archive->ReadEntry(name, entry.Data, error)) << error;
            entries.push_back(std::move(entry));
        }
    }
    edit(entries);
    ASSERT_TRUE(BundleArchive::Write(path, entries, error)) << error;
}

// Works through EditBundle, so the whole archive is rewritten even for a single changed value. If
// no entry is called Bundle.asset the edit does not run at all. The plain JSON type sorts keys by
// name, so the asset's key order may change.
void EditAsset(const std::filesystem::path& path, const std::function<void(nlohmann::json&)>& edit) {
    EditBundle(path, [&](std::vector<BundleEntry>& entries) {
        for (BundleEntry& entry : entries) {
            if (entry.Name == "Bundle.asset") {
                nlohmann::json json = nlohmann::json::parse(entry.Data.begin(), entry.Data.end());
                edit(json);
                const std::string text = json.dump();
                entry.Data.assign(text.begin(), text.end());
            }
        }
    });
}

// One deliberate fault: what it does to a copy of the demo tree, and the problem the validator
// must report for it (a fragment of the problem's printed line).
struct Breakage {
    // Only printed when a check fails; it plays no part in the matching.
    std::string What;
    // The root is the content folder of a copy, not the shared fixture.
    std::function<void(const std::filesystem::path& root)> Apply;
    std::string Expected;
    // False when the fault hides others (a config that is not JSON hides everything in it).
    bool IsCombinable = true;
};

// Generating the demo once and copying it for each fault saves a generation per test. The shared
// tree must stay untouched, because the tests that expect no problems read it in place.
class ValidateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        _fixture = std::make_unique<TempFolder>();
        _summary = std::make_unique<DemoSummary>();
        std::string error;
        ASSERT_TRUE(DemoGenerator::Generate(testing::SmallDemoOptions(), _fixture->Path(), *_summary, error)) << error;
    }
    // The pointers are static, so without these resets both objects would live until static
    // destruction at program exit.
    static void TearDownTestSuite() {
        _fixture.reset();
        _summary.reset();
    }

    // at() throws for an index outside the summary, a negative one included, since the cast turns
    // it into a huge number.
    static const DemoLevelInfo& Level(int index) { return _summary->Levels.at(static_cast<std::size_t>(index)); }
    // The same string serves as the file's path below the root and as the file name in the
    // expected messages.
    static std::string Bundle(int index) { return "Android/" + Level(index).DataPath; }

    // Pack p, level l of the config, as a flat index into the summary (packs are in order).
    static std::string LevelKey(int pack, int level) {
        return "Packs[" + std::to_string(pack) + "].Levels[" + std::to_string(level) + "]";
    }

    // The target is created by the copy itself, and without the recursive option the subfolders
    // would be left out. This overload throws on failure, so a partial copy cannot pass for a
    // fixture.
    void CopyFixture(const std::filesystem::path& to) const {
        std::filesystem::copy(_fixture->Path(), to, std::filesystem::copy_options::recursive);
    }

    // The breakages, built against the generated names. Levels by flat index: 0-2 are pack 0,
    // 3-6 pack 1, 7 pack 2.
    std::vector<Breakage> Breakages() const {
        // Turns an edit of config.json into a function fit for Apply. The edit is captured by
        // value because the returned function outlives this call's reference parameter.
        auto config = [](const std::function<void(Json&)>& edit) {
            return [edit](const std::filesystem::path& root) { EditJson(root / "config.json", edit); };
        };
        auto ads = [](const std::function<void(Json&)>& edit) {
            return [edit](const std::filesystem::path& root) { EditJson(root / "ads/ads.json", edit); };
        };
        // The order matters, since the combined test applies these one after another to one copy,
        // and combinable faults must not undo or hide each other. Appending "all" to the three
        // categories makes it CategoryOrder[3]. The repeated "nature" lands at index 3 alone but
        // at 4 in the combined copy, so its expected text leaves its own index out. Expected texts
        // also stop short wherever the rest would depend on generated values.
        std::vector<Breakage> list = {
            {"config is not JSON", [](const auto& root) { WriteText(root / "config.json", "{ \"CategoryOrder\": ["); },
             "error: config.json: (document): not well-formed JSON", false},
            {"config is not an object", [](const auto& root) { WriteText(root / "config.json", "[]"); },
             "error: config.json: (document): expected an object", false},
            {"no banners key", config([](Json& j) { j.erase("Banners"); }), "error: config.json: Banners: missing", false},
            {"no packs key", config([](Json& j) { j.erase("Packs"); }), "error: config.json: Packs: missing", false},
            {"version as text", config([](Json& j) { j["Packs"][0]["Levels"][0]["Version"] = "1"; }),
             "error: config.json: Packs[0].Levels[0].Version: expected a whole number"},
            {"version missing", config([](Json& j) { j["Packs"][0]["Levels"][1].erase("Version"); }),
             "error: config.json: Packs[0].Levels[1].Version: missing"},
            {"unsafe tag", config([](Json& j) { j["Packs"][0]["Levels"][2]["Tags"] = {"city/night"}; }),
             "error: config.json: Packs[0].Levels[2].Tags[0]: \"city/night\" is not safe"},
            {"repeated level name",
             config([](Json& j) { j["Packs"][1]["Levels"][0]["PreviewPath"] = j["Packs"][0]["Levels"][0]["PreviewPath"]; }),
             "error: config.json: Packs[1].Levels[0].PreviewPath: the level name \"" + Level(0).Name +
                 "\" is already used by Packs[0].Levels[0]"},
            {"preview missing", [](const auto& root) { std::filesystem::remove(root / Level(4).PreviewPath); },
             "error: config.json: Packs[1].Levels[1].PreviewPath: file \"" + Level(4).PreviewPath + "\" is missing"},
            {"bundle missing", [](const auto& root) { std::filesystem::remove(root / Bundle(5)); },
             "error: config.json: Packs[1].Levels[2].DataPath: file \"" + Bundle(5) + "\" is missing"},
            {"level tagged all", config([](Json& j) { j["Packs"][1]["Levels"][3]["Tags"] = {"all"}; }),
             "error: config.json: Packs[1].Levels[3].Tags[0]: \"all\" is the built-in category"},
            {"escaping data path", config([](Json& j) { j["Packs"][2]["Levels"][0]["DataPath"] = "../../etc/x.bundle"; }),
             "error: config.json: Packs[2].Levels[0].DataPath: \"../../etc/x.bundle\" is not a safe relative path"},
            {"escaping preview path",
             config([](Json& j) { j["Packs"][2]["Levels"][0]["PreviewPath"] = "/previews/" + Level(7).Name + ".jpg"; }),
             "error: config.json: Packs[2].Levels[0].PreviewPath: \"/previews/" + Level(7).Name + ".jpg\" is not a safe"},
            {"unparsable date", config([](Json& j) { j["Packs"][1]["Date"] = "2024-02-30"; }),
             "error: config.json: Packs[1].Date: \"2024-02-30\" is not a date"},
            {"all in category order", config([](Json& j) { j["CategoryOrder"].push_back("all"); }),
             "error: config.json: CategoryOrder[3]: \"all\" is the built-in category"},
            {"repeated category", config([](Json& j) { j["CategoryOrder"].push_back("nature"); }),
             "\"nature\" repeats CategoryOrder[0]"},
            {"banner version fractional", config([](Json& j) { j["Banners"][0]["Version"] = 1.5; }),
             "error: config.json: Banners[0].Version: expected a whole number"},
            {"banner image missing", [](const auto& root) { std::filesystem::remove(root / "banners/city.jpg"); },
             "error: config.json: Banners[1].Path: file \"banners/city.jpg\" is missing"},
            {"banner tag unsafe", config([](Json& j) { j["Banners"][2]["Tag"] = "wild animals"; }),
             "error: config.json: Banners[2].Tag: \"wild animals\" is not safe"},
            {"preview not a JPEG",
             [](const auto& root) { WriteText(root / Level(1).PreviewPath, "\x89PNG\r\n\x1a\n not really"); },
             "error: " + Level(1).PreviewPath + ": (file): not a JPEG image"},
            {"bundle without its asset",
             [](const auto& root) {
                 // Relies on Bundle.asset being the first entry. The contents stay as they were,
                 // so only the name is missing.
                 EditBundle(root / Bundle(0), [](auto& entries) { entries[0].Name = "Level.asset"; });
             },
             "error: " + Bundle(0) + ": Bundle.asset: missing"},
            {"bundle not a zip", [](const auto& root) { WriteText(root / Bundle(1), "PK but not really"); },
             "error: " + Bundle(1) + ": (file): not a readable zip archive"},
            {"sprite outside its image",
             [](const auto& root) {
                 // This edit has to come before the next fault of the same bundle: EditBundle
                 // could not write the archive back once it held an unsafe entry name.
                 EditAsset(root / Bundle(2), [](auto& j) { j["items"][0]["spriteLevel"]["rect"]["x"] = 60000; });
             },
             "error: " + Bundle(2) + ": Bundle.asset: items[0].spriteLevel.rect: (60000, "},
            {"unsafe entry in bundle",
             [](const auto& root) {
                 EditBundle(root / Bundle(2), [](auto& entries) { entries.push_back({"a/evil.txt", {1}}); });
                 // Rename after writing: the writer itself refuses unsafe names.
                 std::string bytes = ReadText(root / Bundle(2));
                 // A zip stores each entry's name in its local header and again in the central
                 // directory, so every occurrence is replaced. The new text does not contain the
                 // old, so the search moves on and ends.
                 for (std::size_t at = bytes.find("a/evil.txt"); at != std::string::npos; at = bytes.find("a/evil.txt", at)) {
                     bytes.replace(at, 10, "../evil.tx");
                 }
                 WriteText(root / Bundle(2), bytes);
             },
             "error: " + Bundle(2) + ": (entries): entry name \"../evil.tx\" is unsafe"},
            {"sprite image absent",
             [](const auto& root) {
                 EditAsset(root / Bundle(3), [](auto& j) { j["items"][1]["spriteUi"]["image"] = "atlas9.png"; });
             },
             "error: " + Bundle(3) + ": Bundle.asset: items[1].spriteUi.image: no entry \"atlas9.png\""},
            {"repeated item id",
             [](const auto& root) {
                 // The first holder of an id keeps it and the later item is the one reported,
                 // hence items[1].
                 EditAsset(root / Bundle(4), [](auto& j) { j["items"][1]["id"] = j["items"][0]["id"]; });
             },
             "error: " + Bundle(4) + ": Bundle.asset: items[1].id: "},
            {"item off the picture",
             [](const auto& root) {
                 // The fixture's pictures are only 320 by 200, so this lies far below the lower
                 // edge.
                 EditAsset(root / Bundle(6), [](auto& j) { j["items"][0]["coords"]["y"] = 5000.0; });
             },
             "error: " + Bundle(6) + ": Bundle.asset: items[0].coords: item \""},
            {"remote setting of the wrong type",
             [](const auto& root) { EditJson(root / "remote_config.json", [](Json& j) { j["start_hints"] = "three"; }); },
             "error: remote_config.json: start_hints: expected a whole number"},
            {"consent answer without its key",
             [](const auto& root) { WriteText(root / "getconfig/pubvendors", "{\"eea\": true}"); },
             "error: getconfig/pubvendors: is_request_in_eea_or_unknown: missing"},
            // The house ads: units 0 banner, 1 interstitial, 2 rewarded; creatives in the order of
            // the categories, then the coming pack; the videos are the coming pack's, then nature's.
            {"ad of an unknown kind", ads([](Json& j) { j["AdUnits"][1]["Creatives"][0]["Kind"] = "popup"; }),
             "error: ads/ads.json: AdUnits[1].Creatives[0].Kind: \"popup\" is none of", false},
            {"ad file outside ads/",
             ads([](Json& j) { j["AdUnits"][0]["Creatives"][2]["Files"][0]["Path"] = "ads/../config.json"; }),
             "error: ads/ads.json: AdUnits[0].Creatives[2].Files[0].Path: \"ads/../config.json\" is not a plain path",
             false},
            {"ad click address not a web page",
             ads([](Json& j) { j["AdUnits"][2]["Creatives"][0]["ClickUrl"] = "file:///etc/passwd"; }),
             "error: ads/ads.json: AdUnits[2].Creatives[0].ClickUrl: \"file:///etc/passwd\" is not an http", false},
            {"interstitial picture missing",
             [](const auto& root) { std::filesystem::remove(root / "ads/interstitials/city-portrait.jpg"); },
             "error: ads/ads.json: AdUnits[1].Creatives[1].Files[0].Path: file \"ads/interstitials/city-portrait.jpg\" is "
             "missing"},
            {"interstitial not a picture",
             [](const auto& root) { WriteText(root / "ads/interstitials/nature-landscape.jpg", "\xFF\xD8\xFF not really"); },
             "error: ads/interstitials/nature-landscape.jpg: (file): not a picture the game can decode"},
            {"banner of another size than listed",
             ads([](Json& j) { j["AdUnits"][0]["Creatives"][3]["Files"][0]["Width"] = 999; }),
             "error: ads/ads.json: AdUnits[0].Creatives[3].Files[0]: the manifest says 999 x "},
            {"video cut short",
             [](const auto& root) {
                 // The start of the file survives, so the video is present and not empty but
                 // cannot be played. A file of 300 bytes or fewer would come through whole, so the
                 // generated video has to be longer than that.
                 const std::string bytes = ReadText(root / "ads/rewarded/coming-soon.webm");
                 WriteText(root / "ads/rewarded/coming-soon.webm", bytes.substr(0, 300));
             },
             "error: ads/rewarded/coming-soon.webm: (file): not a video the game can play"},
            {"video shorter than listed", ads([](Json& j) { j["AdUnits"][2]["Creatives"][1]["Duration"] = 9.0; }),
             "error: ads/ads.json: AdUnits[2].Creatives[1].Files[0]: the manifest's Duration is 9"},
        };
        return list;
    }

    // Matches a fragment anywhere in the printed line. The severity is part of that line, so an
    // expected text that starts with "error: " does not match a warning.
    static bool Reports(const ValidationReport& report, const std::string& expected) {
        for (const ContentProblem& problem : report.Problems) {
            if (problem.ToString().find(expected) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static std::string Dump(const ValidationReport& report) {
        std::string text;
        for (const ContentProblem& problem : report.Problems) {
            text += "  " + problem.ToString() + "\n";
        }
        return text;
    }

    static std::unique_ptr<TempFolder> _fixture;
    static std::unique_ptr<DemoSummary> _summary;
};

std::unique_ptr<TempFolder> ValidateTest::_fixture;
std::unique_ptr<DemoSummary> ValidateTest::_summary;

TEST_F(ValidateTest, DemoContentHasNoProblems) {
    // The flat indices used by the faults count on eight levels; with another number they would
    // point at other packs.
    ASSERT_EQ(_summary->Levels.size(), 8u);
    // This is the baseline for the other tests: a problem in the untouched demo would also turn up
    // in every damaged copy and upset the exact error count.
    const ValidationReport report = ContentValidator(_fixture->Path()).Run();
    EXPECT_TRUE(report.Problems.empty()) << Dump(report);
}

TEST_F(ValidateTest, EachBreakageIsReportedWithItsFileAndKey) {
    for (const Breakage& breakage : Breakages()) {
        // A new copy for each fault shows that it is reported by itself, without help from an
        // earlier one.
        TempFolder copy;
        CopyFixture(copy / "content");
        breakage.Apply(copy / "content");
        const ValidationReport report = ContentValidator(copy / "content").Run();
        EXPECT_TRUE(report.HasErrors()) << breakage.What;
        EXPECT_TRUE(Reports(report, breakage.Expected))
            << breakage.What << ": expected \"" << breakage.Expected << "\" in\n" << Dump(report);
    }
}

TEST_F(ValidateTest, EveryFaultOfOneBrokenCopyIsReportedAndNothingElse) {
    TempFolder copy;
    CopyFixture(copy / "content");
    std::vector<std::string> expected;
    // All faults are in place before the validator runs once, so this also shows that it does not
    // stop at the first error.
    for (const Breakage& breakage : Breakages()) {
        if (breakage.IsCombinable) {
            breakage.Apply(copy / "content");
            expected.push_back(breakage.Expected);
        }
    }
    const ValidationReport report = ContentValidator(copy / "content").Run();
    for (const std::string& line : expected) {
        EXPECT_TRUE(Reports(report, line)) << "missing \"" << line << "\" in\n" << Dump(report);
    }
    // The equal count means each combinable fault causes exactly one error. A new fault that
    // causes two, or that hides another, has to be marked as not combinable.
    EXPECT_EQ(report.ErrorCount(), expected.size()) << Dump(report);
}

TEST_F(ValidateTest, UnknownKeysAndARepeatedBannerAreWarningsOnly) {
    TempFolder copy;
    CopyFixture(copy / "content");
    EditJson(copy / "content/config.json", [](Json& j) {
        j["Comment"] = "made by hand";
        j["Packs"][0]["Levels"][0]["Author"] = "me";
        // The demo has five banners, so the appended copy becomes Banners[5] and repeats the tag
        // of Banners[0].
        j["Banners"].push_back(j["Banners"][0]);
    });
    const ValidationReport report = ContentValidator(copy / "content").Run();
    EXPECT_FALSE(report.HasErrors()) << Dump(report);
    EXPECT_TRUE(Reports(report, "warning: config.json: Comment: unknown key")) << Dump(report);
    EXPECT_TRUE(Reports(report, "warning: config.json: Packs[0].Levels[0].Author: unknown key")) << Dump(report);
    EXPECT_TRUE(Reports(report, "warning: config.json: Banners[5].Tag: \"nature\" repeats Banners[0].Tag")) << Dump(report);
}

TEST_F(ValidateTest, AnAdUnitThatNeverFillsIsAWarningAndAMissingManifestBesideAdsAnError) {
    TempFolder copy;
    CopyFixture(copy / "content");
    EditJson(copy / "content/ads/ads.json", [](Json& j) {
        // Iterating by reference changes the document itself. Every creative of the unit must drop
        // to 0, since a single positive weight would let the unit fill.
        for (Json& creative : j["AdUnits"][0]["Creatives"]) {
            creative["Weight"] = 0;
        }
    });
    ValidationReport report = ContentValidator(copy / "content").Run();
    EXPECT_FALSE(report.HasErrors()) << Dump(report);
    EXPECT_TRUE(Reports(report, "warning: ads/ads.json: AdUnits[0]: no creative with a weight above 0")) << Dump(report);

    // Continues with the same copy: the folder stays while its manifest goes, which turns the
    // warning into an error.
    std::filesystem::remove(copy / "content/ads/ads.json");
    report = ContentValidator(copy / "content").Run();
    EXPECT_TRUE(Reports(report, "error: ads/ads.json: (file): missing or unreadable, but the folder ads/ exists"))
        << Dump(report);
    // With the whole folder gone the zero weights are gone too, so the copy has no problems left,
    // not even a warning.
    std::filesystem::remove_all(copy / "content/ads");
    EXPECT_TRUE(ContentValidator(copy / "content").Run().Problems.empty()) << "content without house ads is fine";
}

// Repaints the picture of a bundle: `paint` gets the decoded background and the asset.
void EditPicture(const std::filesystem::path& path, const std::function<void(Surface&, const nlohmann::json&)>& paint) {
    EditBundle(path, [&](std::vector<BundleEntry>& entries) {
        nlohmann::json asset;
        // The asset is parsed in a pass of its own, so the painter has it whatever the order of
        // the entries in the bundle.
        for (const BundleEntry& entry : entries) {
            if (entry.Name == "Bundle.asset") {
                asset = nlohmann::json::parse(entry.Data.begin(), entry.Data.end());
            }
        }
        for (BundleEntry& entry : entries) {
            if (entry.Name == "background.jpg") {
                std::string error;
                Surface picture = Surface::Decode(entry.Data.data(), entry.Data.size(), error);
                // A failed decode leaves only this lambda: the entry keeps its bytes and
                // EditBundle still writes the archive.
                ASSERT_TRUE(picture) << error;
                paint(picture, asset);
                // Encoding as JPEG again is lossy, so pixels outside the painted area may shift a
                // little as well.
                entry.Data = picture.EncodeJpg(90);
            }
        }
    });
}

// One unfair level the validator must catch: what is done to a copy of the demo, the file and
// key the error must name, and a fragment of its message.
struct Unfairness {
    std::string What;
    std::function<void(const std::filesystem::path& root)> Apply;
    // Must be the start of the problem's line, so it pins down severity, file and item; Says may
    // stand anywhere in the same line.
    std::string Where;
    std::string Says;
};

TEST_F(ValidateTest, UnfairItemsAreReportedForTheirLevelAndItem) {
    const int plain = 0;  // flat indices of the fixture's levels: 0 is plain, 1 vanishing
    const int vanishing = 1;
    // The cases edit different parts of the asset for the two kinds, such as the scene's items for
    // the plain level, so a change in the generated order has to stop the test here.
    ASSERT_EQ(Level(plain).Kind, BundleLevelKind::Plain);
    ASSERT_EQ(Level(vanishing).Kind, BundleLevelKind::Vanishing);
    auto at = [](int level, int item) { return "error: " + Bundle(level) + ": Bundle.asset: items[" + std::to_string(item) + "]: "; };
    const std::vector<Unfairness> cases = {
        {"a plain item painted over",
         [&](const auto& root) {
             EditPicture(root / Bundle(plain), [](Surface& picture, const nlohmann::json& asset) {
                 const auto& item = asset["scene"]["items"][0];
                 const int width = item["look"]["rect"]["width"];
                 const int height = item["look"]["rect"]["height"];
                 // The position is the item's centre, so half the size is taken off to get the
                 // corner. A centre at 100.7 with a width of 41 gives 100 - 20 = 80, and columns
                 // 80 to 120 are painted.
                 const int x0 = static_cast<int>(item["lookCentre"]["x"].get<float>()) - width / 2;
                 const int y0 = static_cast<int>(item["lookCentre"]["y"].get<float>()) - height / 2;
                 // The bounds are clamped to the picture, as an item near an edge may have a
                 // corner below zero or an end past the last row.
                 for (int y = std::max(0, y0); y < std::min(picture.Height(), y0 + height); ++y) {
                     for (int x = std::max(0, x0); x < std::min(picture.Width(), x0 + width); ++x) {
                         picture.Set(x, y, {128, 128, 128, 255});
                     }
                 }
             });
         },
         at(plain, 0), "the picture does not show it there"},
        {"a vanishing item under a mask of its own shape",
         [&](const auto& root) {
             EditAsset(root / Bundle(vanishing), [](auto& j) {
                 // The mask takes the item's own sprite and position, so it covers the item
                 // exactly. The nested braces become one JSON object, because each inner pair
                 // starts with a string.
                 j["_environmentsItems"].push_back({{"Sprite", j["items"][0]["spriteLevel"]}, {"Position", j["items"][0]["coords"]}});
             });
         },
         at(vanishing, 0), "masks cover the rest"},
        {"a tiny item",
         [&](const auto& root) {
             // Only the size shrinks while the corner stays, so the rectangle still lies inside
             // its image and the size alone is at fault.
             EditAsset(root / Bundle(vanishing), [](auto& j) {
                 j["items"][1]["spriteLevel"]["rect"]["width"] = 3;
                 j["items"][1]["spriteLevel"]["rect"]["height"] = 3;
             });
         },
         at(vanishing, 1), "px long and"},
        {"icons swapped",
         [&](const auto& root) {
             // Both icons remain valid sprites; they merely belong to each other's item.
             EditAsset(root / Bundle(plain), [](auto& j) { std::swap(j["items"][0]["spriteUi"], j["items"][1]["spriteUi"]); });
         },
         at(plain, 0), "does not look like the item in the picture"},
        {"two items on one spot",
         [&](const auto& root) {
             // Item 1 moves onto item 0, and the overlap is looked for under the item that moved.
             EditAsset(root / Bundle(vanishing), [](auto& j) { j["items"][1]["coords"] = j["items"][0]["coords"]; });
         },
         at(vanishing, 1), "overlaps item"},
        {"a decoy of the item's kind",
         [&](const auto& root) {
             // Index 2 exists in every level because the fixture asks for at least three items.
             EditAsset(root / Bundle(plain), [](auto& j) { j["scene"]["decoys"]["objects"].push_back(j["scene"]["items"][2]["object"]); });
         },
         at(plain, 2), "decoys of the scene are the same object"},
    };
    for (const Unfairness& unfair : cases) {
        TempFolder copy;
        CopyFixture(copy / "content");
        unfair.Apply(copy / "content");
        const ValidationReport report = ContentValidator(copy / "content").Run();
        // One line has to meet both conditions; a match of Where in one problem and of Says in
        // another is not enough. Other problems are allowed, since an unfair edit may well cause
        // more than one.
        const bool isFound = std::any_of(report.Problems.begin(), report.Problems.end(), [&](const ContentProblem& problem) {
            const std::string line = problem.ToString();
            return line.starts_with(unfair.Where) && line.find(unfair.Says) != std::string::npos;
        });
        EXPECT_TRUE(isFound) << unfair.What << ": expected \"" << unfair.Where << "... " << unfair.Says << "\" in\n" << Dump(report);
    }
}

TEST_F(ValidateTest, ReportListsEveryLevelWithItsDifficulty) {
    const ValidationReport report = ContentValidator(_fixture->Path()).Run();
    // The sizes must agree first, or a level dropped from the report would escape the loop over
    // report.Levels below.
    ASSERT_EQ(report.Levels.size(), _summary->Levels.size());
    const std::string table = BundleFairness::ReportTable(report.Levels);
    for (const DemoLevelInfo& level : _summary->Levels) {
        EXPECT_NE(table.find("Android/" + level.DataPath), std::string::npos) << table;
    }
    for (const LevelFairnessSummary& level : report.Levels) {
        ASSERT_TRUE(level.Scene) << level.File;
        EXPECT_TRUE(level.HasLooks) << level.File;
        // The limit comes from a default FairnessLimits, so a changed default moves this check
        // along with it.
        EXPECT_GE(level.Result.MinVisibleShare(), FairnessLimits{}.MinVisibleShare) << level.File;
    }
}

}  // namespace
}  // namespace orvia
