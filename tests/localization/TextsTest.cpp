/*
 * Checks the static text lookup against a small CSV table held in memory: the choice of language
 * and its fallbacks, missing keys and tables, groups read by index or name, and the filling of
 * placeholders. The lookup, the settings and the device locale are shared by the whole process, so
 * the fixture clears them around each test, then installs the table and English. Tests that need
 * another start unload again and set up their own settings or resources folder. The formatter is
 * also run alone over a list of inputs.
 */
#include "localization/Texts.h"

#include "engine/io/Paths.h"
#include "localization/DeviceLocale.h"
#include "localization/Settings.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace orvia::Localization {
namespace {

// A row's key is its group and name joined by an underscore, so "Button,Ok" is read as Button_Ok.
// The gaps matter to the tests: Message_On has an empty Russian cell, there is no German column,
// and Label_Music and the CategoryDescription group have no rows. Adding any of these would empty
// the fallback tests of meaning.
constexpr std::string_view Table =
    "Group,Name,English,Russian\n"
    "Button,Ok,OK,Хорошо\n"
    "Message,On,On,\n"
    "Message,YouFoundObjects,Objects found: {0},Найдено предметов: {0}\n"
    "CategoryName,all,All,Все\n"
    "CategoryName,city,City,Город\n"
    "LocalNotificationsTitles,Notification1_title,First,Первый\n"
    "LocalNotificationsTitles,Notification2_title,Second,Второй\n"
    "LocalNotificationsTitles,Notification3_title,Third,Третий\n";

class TextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // The table goes in after Reset, whose Unload would drop it again.
        Texts::SetDocument(std::make_unique<LocalizationDocument>(Table, "Test.csv"));
        // An explicit language keeps the results independent of the locale of the machine that
        // runs the tests.
        Texts::SetLanguage(SystemLanguage::English);
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        Texts::Unload();
        Settings::Unload();
        Settings::ResetChangeLanguage();
        DeviceLocale::SetPreferredLocalesOverride(std::nullopt);
        Paths::SetResourcesDir({});
    }

    // Counts messages, not occurrences: a message that holds the text twice adds one.
    static long Count(const LogCapture& log, std::string_view text) {
        const auto messages = log.Messages();
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& message) { return message.find(text) != std::string::npos; });
    }
};

TEST_F(TextsTest, PropertiesReadTheCurrentLanguage) {
    EXPECT_EQ(Texts::Button_Ok(), "OK");
    Texts::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(Texts::Language(), SystemLanguage::Russian);
    EXPECT_EQ(Texts::Button_Ok(), "Хорошо");
    EXPECT_EQ(Texts::Get(Keys::Button_Ok, SystemLanguage::English), "OK");
}

TEST_F(TextsTest, MissingTranslationShowsEnglish) {
    Texts::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(Texts::Message_On(), "On");
    // Russian has a column with an empty cell, German has no column at all; both end in the
    // English text.
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(Texts::Button_Ok(), "OK");
}

TEST_F(TextsTest, LanguageComesFromTheDeviceWhenNoneWasSet) {
    // The English chosen in SetUp has to be forgotten first, or the device's locale would not
    // decide.
    Settings::Unload();
    Settings::SetInstance(Settings(nlohmann::json::parse(
        R"({"supportLanguage": {"defaultLanguage": "English", "languageList": ["English", "Russian"]}})")));
    // The locale carries a region, yet it still has to match the plain "Russian" in the language
    // list.
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"ru_RU"});
    EXPECT_EQ(Texts::Button_Ok(), "Хорошо");
}

TEST_F(TextsTest, MissingKeyShowsTheKeyAndIsLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(Texts::Label_Music(), "Label_Music");
    EXPECT_EQ(Texts::Label_Music(), "Label_Music");
    EXPECT_EQ(Texts::Get("CrossPromo_Unknown_Name"), "CrossPromo_Unknown_Name");
    // Two lookups of one key leave one message, while the second key still gets its own: the limit
    // is per key, not per run.
    EXPECT_EQ(Count(log, "No text with the key 'Label_Music'"), 1);
    EXPECT_EQ(Count(log, "No text with the key 'CrossPromo_Unknown_Name'"), 1);
}

TEST_F(TextsTest, WithoutATableEveryTextIsItsKey) {
    testing::TempFolder empty;
    Paths::SetResourcesDir(empty.Path());
    // SetUp's table is dropped only after the resources folder points at an empty one, so the next
    // load finds nothing.
    Texts::Unload();
    LogCapture log;
    Texts::Rebuild();
    EXPECT_EQ(Texts::Document(), nullptr);
    EXPECT_TRUE(log.Contains("Text asset is missing"));
    EXPECT_EQ(Texts::Button_Ok(), "Button_Ok");
    EXPECT_FALSE(Texts::ContainsKey(Keys::Button_Ok));
    EXPECT_FALSE(Texts::ContainsLanguage(SystemLanguage::English));
    // A second failed load must not repeat the message, so the count stays at 1.
    Texts::Rebuild();
    EXPECT_EQ(Count(log, "Text asset is missing"), 1);
}

TEST_F(TextsTest, MalformedTableIsLoggedWithItsLineAndLeavesNoTable) {
    testing::TempFolder folder;
    testing::WriteText(folder / "Localization/Localization.csv", "Group,Name,English\n,A,a\n,A,again\n");
    Paths::SetResourcesDir(folder.Path());
    Texts::Unload();
    LogCapture log;
    // Nothing calls Rebuild here: asking for the document is what loads it, so the log capture has
    // to exist already.
    EXPECT_EQ(Texts::Document(), nullptr);
    EXPECT_TRUE(log.Contains("Localization/Localization: line 3: the key 'A' is already used"));
    // The first row was valid, but one bad row discards the whole table: the result is the key
    // "A", not the text "a".
    EXPECT_EQ(Texts::Get("A"), "A");
}

TEST_F(TextsTest, GroupsReadByIndexAndByName) {
    const TextArray& titles = Texts::LocalNotificationsTitles();
    EXPECT_EQ(titles.Count(), 3);
    // Indexes start at 0 although the keys are numbered from 1, so index 2 is Notification3_title.
    EXPECT_EQ(titles.Indexes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(titles[2], "Third");
    EXPECT_THROW(titles.Item(3), std::out_of_range);
    EXPECT_THROW(titles.Item(-1), std::out_of_range);

    Texts::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(Texts::CategoryName()["city"], "Город");
    EXPECT_EQ(Texts::CategoryName().Item(0), "Все");
}

TEST_F(TextsTest, CategoryWithoutARowShowsItsId) {
    LogCapture log;
    EXPECT_EQ(Texts::CategoryName()["space"], "space");
    // "city" has a row in CategoryName but none in CategoryDescription. A group answers a missing
    // row with the bare id, not the full key as Get does, and logs nothing.
    EXPECT_EQ(Texts::CategoryDescription()["city"], "city");
    EXPECT_FALSE(log.Contains("space"));
}

TEST_F(TextsTest, GroupsHoldTheirKeysInOrder) {
    // The counts come from the declared keys, not from the table, which has only two CategoryName
    // rows.
    EXPECT_EQ(Texts::CategoryName().Count(), 18);
    EXPECT_EQ(Texts::CategoryDescription().Count(), 12);
    EXPECT_EQ(Texts::LocalNotificationsMessages().Count(), 3);
    for (const TextArray* group : {&Texts::CategoryName(), &Texts::CategoryDescription(),
                                   &Texts::LocalNotificationsTitles(), &Texts::LocalNotificationsMessages()}) {
        for (const std::string_view key : group->Array()) {
            EXPECT_TRUE(key.starts_with(group->Prefix())) << key;
            const auto& all = Keys::All();
            EXPECT_NE(std::find(all.begin(), all.end(), key), all.end()) << key;
        }
    }
    // Index access depends on the order of the keys, so one position in each of the two category
    // groups is pinned.
    EXPECT_EQ(Texts::CategoryName().Array()[5], Keys::CategoryName_user_choice);
    EXPECT_EQ(Texts::CategoryDescription().Array()[6], Keys::CategoryDescription_animals);
}

TEST_F(TextsTest, FoundObjectsCountFillsThePlaceholder) {
    EXPECT_EQ(Texts::Message_YouFoundObjects(7), "Objects found: 7");
    Texts::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(Texts::Message_YouFoundObjects(12), "Найдено предметов: 12");
    // Called without a number, it returns the text with its placeholder unfilled.
    EXPECT_EQ(Texts::Message_YouFoundObjects(), "Найдено предметов: {0}");
}

struct FormatCase {
    std::string text;
    std::string formatted;
    // GoogleTest finds this by argument-dependent lookup and names a failing case by its input
    // text.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class TextsFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextsFormat, FillsNumberedPlaceholdersAndLeavesOtherBraces) {
    EXPECT_EQ(Texts::Format(GetParam().text, {"A", "B"}), GetParam().formatted);
}

// The arguments are A for 0 and B for 1. "{2}" has no argument and stays; in "{{0}}" only the
// inner "{0}" is replaced, which leaves "{A}"; an unclosed "{0" is copied as it is.
INSTANTIATE_TEST_SUITE_P(TextsTest, TextsFormat,
                         ::testing::Values(FormatCase{"{0} and {1}", "A and B"}, FormatCase{"{1}{0}{1}", "BAB"},
                                           FormatCase{"no placeholders", "no placeholders"},
                                           FormatCase{"{2} stays", "{2} stays"}, FormatCase{"{} {x} {", "{} {x} {"},
                                           FormatCase{"{{0}}", "{A}"}, FormatCase{"end {0", "end {0"},
                                           FormatCase{"", ""}));

}  // namespace
}  // namespace orvia::Localization
