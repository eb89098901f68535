/*
 * Checks the JSON form of a level bundle's document: that it survives a round trip, that optional
 * parts get their defaults, that a broken document is refused with the path of the offending key,
 * and that picture coordinates convert both ways. The tests start from one valid vanishing sample
 * and change its JSON or fields, so a refusal can be put down to that single change. Parse reports
 * failure through its return value and an error text, and the tests check both.
 */
#include "content/BundleDocument.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace orvia {
namespace {

// The other tests rely on this shape: two items, the first with id "key" and a non-zero offset,
// and one mask. Coordinates are whole or half numbers, which a float holds exactly, so they can be
// compared with == after a round trip.
BundleDocument VanishingSample() {
    BundleDocument document;
    document.Kind = BundleLevelKind::Vanishing;
    document.Name = "harbour";
    document.Background = {"background.jpg", {0, 0, 2560, 1600}};
    document.Items.push_back({"key", {"atlas0.png", {0, 0, 90, 80}}, {"atlas0.png", {92, 0, 128, 120}}, {100.0f, -50.0f}, {2.0f, 3.0f}});
    // This item has its two sprites in different atlases and a zero offset, unlike the first one.
    document.Items.push_back({"bell", {"atlas0.png", {0, 122, 60, 64}}, {"atlas1.png", {0, 0, 128, 128}}, {1200.5f, -800.0f}, {}});
    document.EnvironmentsItems.push_back({{"atlas0.png", {222, 0, 300, 200}}, {1250.0f, -760.5f}});
    return document;
}

TEST(BundleDocumentTest, SerializedDocumentParsesBackUnchanged) {
    BundleDocument vanishing = VanishingSample();
    BundleDocument plain = VanishingSample();
    plain.Kind = BundleLevelKind::Plain;
    // Masks belong to vanishing levels only; left in, they would make Parse refuse the plain
    // document.
    plain.EnvironmentsItems.clear();
    for (const BundleDocument& original : {vanishing, plain}) {
        BundleDocument parsed;
        std::string error;
        ASSERT_TRUE(BundleDocument::Parse(original.Serialize(), parsed, error)) << error;
        EXPECT_EQ(parsed.Kind, original.Kind);
        EXPECT_EQ(parsed.Name, original.Name);
        EXPECT_EQ(parsed.Background, original.Background);
        EXPECT_EQ(parsed.Items, original.Items);
        EXPECT_EQ(parsed.EnvironmentsItems, original.EnvironmentsItems);
    }
    const auto json = nlohmann::json::parse(vanishing.Serialize());
    EXPECT_EQ(json["type"], "VanishingLevelData");
    EXPECT_EQ(nlohmann::json::parse(plain.Serialize())["type"], "LevelData");
    // The key is absent altogether in a plain level, not written as an empty list.
    EXPECT_FALSE(nlohmann::json::parse(plain.Serialize()).contains("_environmentsItems"));
}

TEST(BundleDocumentTest, PositionAddsOffsetToCoordsAndOffsetDefaultsToZero) {
    std::string text = VanishingSample().Serialize();
    auto json = nlohmann::json::parse(text);
    // Removes the key itself, so the zero checked below comes from the parser's default and not
    // from the document.
    json["items"][1].erase("offset");
    BundleDocument parsed;
    std::string error;
    ASSERT_TRUE(BundleDocument::Parse(json.dump(), parsed, error)) << error;
    // Coords plus offset: 100 + 2 = 102 and -50 + 3 = -47.
    EXPECT_EQ(parsed.Items[0].Position(), glm::vec2(102.0f, -47.0f));
    EXPECT_EQ(parsed.Items[1].Offset, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(parsed.Items[1].Position(), glm::vec2(1200.5f, -800.0f));
}

// The kind follows from "type" alone: a vanishing level stays one when its mask list is missing,
// and the list is simply empty.
TEST(BundleDocumentTest, VanishingLevelWithoutEnvironmentItemsHasNoMasks) {
    auto json = nlohmann::json::parse(VanishingSample().Serialize());
    json.erase("_environmentsItems");
    BundleDocument parsed;
    std::string error;
    ASSERT_TRUE(BundleDocument::Parse(json.dump(), parsed, error)) << error;
    EXPECT_EQ(parsed.Kind, BundleLevelKind::Vanishing);
    EXPECT_TRUE(parsed.EnvironmentsItems.empty());
}

// Error texts are matched by substring, so wording after the expected part may change, but the key
// path, with its item index, is fixed by these cases.
TEST(BundleDocumentTest, ParseErrorsNameTheKey) {
    using Json = nlohmann::json;
    struct Case {
        const char* What;
        // Makes one change to a valid document, in place.
        std::function<void(Json&)> Break;
        const char* Expected;
    };
    // The numbers past a float, 1e300 and -1e39, are finite as doubles but exceed the float range
    // of about 3.4e38, so they would turn infinite if narrowed unchecked. The repeated id works
    // because the first sample item is already called "key".
    const Case cases[] = {
        {"no type", [](Json& j) { j.erase("type"); }, "type: missing"},
        {"unknown type", [](Json& j) { j["type"] = "Level"; }, "type: \"Level\" is neither"},
        {"name not text", [](Json& j) { j["Name"] = 3; }, "Name: expected a string"},
        {"no background", [](Json& j) { j.erase("background"); }, "background: missing"},
        {"items not a list", [](Json& j) { j["items"] = Json::object(); }, "items: expected an array"},
        {"item without id", [](Json& j) { j["items"][1].erase("id"); }, "items[1].id: missing"},
        {"empty id", [](Json& j) { j["items"][0]["id"] = ""; }, "items[0].id: must not be empty"},
        {"repeated id", [](Json& j) { j["items"][1]["id"] = "key"; }, "items[1].id: \"key\" repeats items[0].id"},
        {"zero width", [](Json& j) { j["items"][1]["spriteUi"]["rect"]["width"] = 0; }, "items[1].spriteUi.rect.width"},
        {"negative x", [](Json& j) { j["background"]["rect"]["x"] = -1; }, "background.rect.x"},
        {"fractional y", [](Json& j) { j["items"][0]["spriteLevel"]["rect"]["y"] = 1.5; }, "items[0].spriteLevel.rect.y"},
        {"coords as text", [](Json& j) { j["items"][0]["coords"]["x"] = "1"; }, "items[0].coords.x: expected a finite number"},
        {"coords past a float", [](Json& j) { j["items"][0]["coords"]["y"] = 1e300; }, "items[0].coords.y: expected a finite number"},
        {"offset past a float", [](Json& j) { j["items"][1]["offset"] = {{"x", -1e39}, {"y", 0}}; }, "items[1].offset.x: expected a finite number"},
        {"no items", [](Json& j) { j["items"] = Json::array(); }, "items: a level needs at least one item"},
        {"escaping image", [](Json& j) { j["items"][0]["spriteLevel"]["image"] = "../up.png"; }, "items[0].spriteLevel.image"},
        {"mask without position", [](Json& j) { j["_environmentsItems"][0].erase("Position"); }, "_environmentsItems[0].Position: missing"},
        {"masks in a plain level", [](Json& j) { j["type"] = "LevelData"; }, "_environmentsItems: only a VanishingLevelData"},
        {"newer format", [](Json& j) { j["format"] = 2; }, "format: version 2 is newer"},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so one case's damage does not carry over to the next.
        Json json = Json::parse(VanishingSample().Serialize());
        c.Break(json);
        BundleDocument parsed;
        std::string error;
        EXPECT_FALSE(BundleDocument::Parse(json.dump(), parsed, error)) << c.What;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << ": " << error;
    }
    BundleDocument parsed;
    std::string error;
    // Broken text cannot be made by editing a JSON value, so these last two inputs are written by
    // hand.
    EXPECT_FALSE(BundleDocument::Parse("{\"type\": ", parsed, error));
    EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
    // Half a million open brackets must be turned down for their depth. The text is also
    // unfinished, so the expected message shows that the depth limit is met before the missing
    // end.
    EXPECT_FALSE(BundleDocument::Parse("{\"items\": " + std::string(500'000, '['), parsed, error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// The level screen places a plain item at (Position.x + 563, Position.y - 640) and a vanishing
// item or a mask at Position, in a container whose origin is the picture's top-left corner with
// y up. Coords written for a sprite centre must land on exactly that point of the picture.
TEST(BundleDocumentTest, CoordsForCentreLandItemsOnThePictureUnderTheScreensShift) {
    // Picture coordinates run downwards from the top-left corner, the container's upwards, so a
    // centre at y = 690 lies at -690 on screen.
    const glm::vec2 centre{663.0f, 690.0f};
    const glm::vec2 onScreen{centre.x, -centre.y};

    const glm::vec2 plain = BundleDocument::CoordsForCentre(BundleLevelKind::Plain, centre);
    // The screen's shift taken off beforehand: 663 - 563 = 100 and -690 + 640 = -50. Adding it
    // again below gives (663, -690).
    EXPECT_EQ(plain, glm::vec2(100.0f, -50.0f));
    EXPECT_EQ(glm::vec2(plain.x + 563.0f, plain.y - 640.0f), onScreen);
    EXPECT_EQ(BundleDocument::CentreForPosition(BundleLevelKind::Plain, plain), centre);

    const glm::vec2 vanishing = BundleDocument::CoordsForCentre(BundleLevelKind::Vanishing, centre);
    // Vanishing items get no shift from the screen, so only the sign of y changes. Mixing up the
    // kinds would misplace an item by (563, -640).
    EXPECT_EQ(vanishing, onScreen);
    EXPECT_EQ(BundleDocument::CentreForPosition(BundleLevelKind::Vanishing, vanishing), centre);

    // Masks follow the vanishing rule and need no kind, as plain levels have none.
    EXPECT_EQ(BundleDocument::MaskPositionForCentre(centre), onScreen);
    EXPECT_EQ(BundleDocument::CentreForMaskPosition(onScreen), centre);
}

}  // namespace
}  // namespace orvia
