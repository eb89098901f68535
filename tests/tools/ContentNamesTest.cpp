/*
 * Holds the tools' name and path checks against the game's own over a list of ordinary and awkward
 * names.
 */
#include "common/ContentNames.h"

#include "content/CatalogNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// validate and pack refuse exactly the names the game refuses.
TEST(ContentNamesTest, TheToolsKeepTheGamesRule) {
    const std::vector<std::string> names{"level_12", "a b",   "x|y",   ".hidden", "con",
                                         "Com1.jpg", "caf\xC3\xA9", "ok.v2", std::string(CatalogNames::MaxNameLength + 1, 'a')};
    for (const std::string& name : names) {
        // Only agreement is tested, so a rule changed on one side alone fails here if a listed
        // name shows the difference.
        EXPECT_EQ(ContentNames::IsSafeFileName(name), CatalogNames::IsSafeName(name)) << name;
        EXPECT_EQ(ContentNames::IsSafeRelativePath("levels/" + name), CatalogNames::IsSafePath("levels/" + name))
            << name;
    }
}

}  // namespace
}  // namespace orvia
