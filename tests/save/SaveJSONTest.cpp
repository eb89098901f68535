/*
 * Checks that SaveJSON::SaveFileJSON creates a missing file with indented JSON, and that it
 * returns false and changes nothing when the file is already there or its folder is not, each test
 * working in its own temporary folder.
 */
#include "save/SaveJSON.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace orvia {
namespace {

namespace fs = std::filesystem;

struct ItemPlacement {
    std::string Id;
    int X = 0;
    int Y = 0;
};
// The generated conversions use the member names as JSON keys, so renaming a member here changes
// the document the first test expects.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ItemPlacement, Id, X, Y)

TEST(SaveJSONTest, WritesANewFileAsReadableJson) {
    testing::TempFolder folder;
    const fs::path path = folder / "items.json";
    EXPECT_TRUE(SaveJSON::SaveFileJSON(path, ItemPlacement{"cup", 10, 20}));
    const auto written = nlohmann::json::parse(testing::ReadText(path));
    EXPECT_EQ(written, nlohmann::json({{"Id", "cup"}, {"X", 10}, {"Y", 20}}));
    EXPECT_NE(testing::ReadText(path).find('\n'), std::string::npos);  // indented for people
}

TEST(SaveJSONTest, NeverReplacesAnExistingFile) {
    testing::TempFolder folder;
    const fs::path path = folder / "items.json";
    testing::WriteText(path, "hand edited, not even JSON");
    // Text and write time are both compared, because a rewrite with identical bytes would pass the
    // text check and show only in the time.
    const auto before = fs::last_write_time(path);

    EXPECT_FALSE(SaveJSON::SaveFileJSON(path, ItemPlacement{"cup", 1, 2}));
    EXPECT_FALSE(SaveJSON::SaveFileJSON(path, nlohmann::json::object()));
    EXPECT_EQ(testing::ReadText(path), "hand edited, not even JSON");
    EXPECT_EQ(fs::last_write_time(path), before);
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(SaveJSONTest, AMissingFolderIsAnErrorNotACrash) {
    testing::TempFolder folder;
    LogCapture log;
    EXPECT_FALSE(SaveJSON::SaveFileJSON(folder / "none" / "items.json", ItemPlacement{}));
    EXPECT_TRUE(log.Contains("items.json"));
}

}  // namespace
}  // namespace orvia
