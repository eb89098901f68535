/*
 * Holds the key constants in code and the shipped translation table against each other, in both
 * directions. The table is loaded once through the game's resources and shared by the tests. They
 * look for missing rows, unknown rows, empty translations, lost placeholders or links, and
 * supported languages without a column.
 */
#include "localization/Keys.h"

#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "localization/LocalizationDocument.h"
#include "localization/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

namespace orvia::Localization {
namespace {

// The table the game ships, read the way the game reads it.
const LocalizationDocument& Shipped() {
    // Parsed on first use and kept for the whole run. If loading throws, the static stays
    // uninitialized and the next test that calls this tries again.
    static const LocalizationDocument document = [] {
        Paths::SetResourcesDir({});
        const auto text = Resources::LoadText("Localization/Localization");
        if (!text) {
            throw std::runtime_error("the shipped localization table is missing");
        }
        return LocalizationDocument(*text, "Localization/Localization");
    }();
    return document;
}

// The parts of a text that code depends on and translators must keep: placeholders and the ids
// of tappable links.
std::multiset<std::string> Markers(const std::string& text) {
    // Matches a numbered placeholder, an opening link with its id, or a closing link. The multiset
    // keeps repeats but ignores order, so a translation may say {1} before {0} but may not drop
    // one or use it twice.
    static const std::regex marker(R"(\{\d+\}|<link="[^"]*">|</link>)");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(KeysTest, EveryConstantIsItsOwnKey) {
    EXPECT_EQ(Keys::Button_Ok, "Button_Ok");
    // The spelling with a double i is part of the key; the constant and the table row have to
    // agree letter for letter.
    EXPECT_EQ(Keys::Notificatiion6_title, "Notificatiion6_title");
    EXPECT_EQ(Keys::GDRP_Welcome_Header, "GDRP_Welcome_Header");
    const auto all = Keys::All();
    // A set drops repeats, so the sizes match only when all keys differ.
    EXPECT_EQ(std::set<std::string_view>(all.begin(), all.end()).size(), all.size()) << "a key is listed twice";
}

TEST(KeysTest, TheShippedTableHasATranslationOfEveryKeyInEveryLanguage) {
    const LocalizationDocument& table = Shipped();
    ASSERT_TRUE(table.ContainsLanguage(SystemLanguage::English));
    for (const std::string_view key : Keys::All()) {
        // A missing row is reported once and skipped, instead of failing again for each language.
        if (!table.ContainsKey(key)) {
            ADD_FAILURE() << "no row for " << key;
            continue;
        }
        for (const SystemLanguage language : table.Languages()) {
            EXPECT_FALSE(table.IsEmptyText(key, language)) << key << " has no " << LanguageName(language) << " text";
        }
    }
}

// The opposite direction of the test before: a row left behind after its constant was removed or
// renamed fails here.
TEST(KeysTest, TheShippedTableHasNoRowsTheGameDoesNotKnow) {
    const auto all = Keys::All();
    for (const std::string& key : Shipped().OrderedKeys()) {
        EXPECT_NE(std::find(all.begin(), all.end(), key), all.end()) << key << " is not a constant of Keys";
    }
}

TEST(KeysTest, TranslationsKeepThePlaceholdersAndLinksOfTheEnglishText) {
    const LocalizationDocument& table = Shipped();
    for (const std::string& key : table.OrderedKeys()) {
        const auto english = Markers(table.Item(key, SystemLanguage::English));
        for (const SystemLanguage language : table.Languages()) {
            EXPECT_EQ(Markers(table.Item(key, language)), english) << key << " in " << LanguageName(language);
        }
    }
    // Two known texts are pinned to exact markers. Without them, a pattern that matched nothing
    // would make all the comparisons above pass as empty against empty.
    EXPECT_EQ(Markers(table.Item(Keys::Message_YouFoundObjects, SystemLanguage::English)),
              (std::multiset<std::string>{"{0}"}));
    EXPECT_EQ(Markers(table.Item(Keys::GDRP_Welcome_Content, SystemLanguage::English)),
              (std::multiset<std::string>{"<link=\"terms\">", "<link=\"privacy\">", "</link>", "</link>"}));
}

TEST(KeysTest, EverySupportedLanguageHasAColumn) {
    Paths::SetResourcesDir({});
    // Settings keeps its loaded instance, so it is dropped to force a read of the shipped asset,
    // and dropped again at the end so that later tests load their own.
    Settings::Unload();
    const SupportLanguage& support = Settings::Instance().SupportLanguage();
    for (const SystemLanguage language : support.All()) {
        EXPECT_TRUE(Shipped().ContainsLanguage(language)) << LanguageName(language);
    }
    EXPECT_GE(Shipped().Languages().size(), 2u);
    Settings::Unload();
}

}  // namespace
}  // namespace orvia::Localization
