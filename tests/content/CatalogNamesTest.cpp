/*
 * Runs the name check and the path check of the catalogue over tables of strings with the expected
 * answer, each row traced so that a failure shows its string.
 */
#include "content/CatalogNames.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

TEST(CatalogNamesTest, NamesAreNarrowEnoughForEveryFileSystemAndAddress) {
    // The two rows around MaxNameLength pin the limit as inclusive. Device names are refused in
    // either case and with an extension, as in "nul.jpg", while "com0" and "console" pass because
    // they only resemble one.
    const std::vector<std::pair<std::string, bool>> cases{
        {"level_12", true},
        {"Garden-2.v3", true},
        {std::string(CatalogNames::MaxNameLength, 'a'), true},
        {std::string(CatalogNames::MaxNameLength + 1, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a b", false},
        {"x|y", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:d", false},
        {"tab\there", false},
        {"percent%41", false},
        {"caf\xC3\xA9", false},
        {"con", false},
        {"CON", false},
        {"nul.jpg", false},
        {"Com1", false},
        {"lpt9.bundle", false},
        {"com0", true},
        {"console", true},
    };
    for (const auto& [name, isSafe] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CatalogNames::IsSafeName(name), isSafe);
    }
}

TEST(CatalogNamesTest, PathsAreSafeNamesJoinedBySlashes) {
    // Split at its slashes, "a//b" holds an empty segment and "previews/con.jpg" a reserved one,
    // both refused as names by the table above.
    const std::vector<std::pair<std::string, bool>> cases{
        {"previews/level_12.jpg", true},
        {"Android/levels/pack1/garden", true},
        {"", false},
        {"/etc/passwd", false},
        {"previews/", false},
        {"a//b", false},
        {"../PlayerData/PlayerData", false},
        {"previews/../x", false},
        {"previews/a b.jpg", false},
        {"previews/a.jpg?x=1", false},
        {"previews/a#b", false},
        {"previews/con.jpg", false},
    };
    for (const auto& [path, isSafe] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CatalogNames::IsSafePath(path), isSafe);
    }
}

}  // namespace
}  // namespace orvia
