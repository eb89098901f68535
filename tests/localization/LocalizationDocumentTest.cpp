/*
 * Checks how a localization table is built from CSV text and how its texts are looked up. The
 * tests share one small table whose rows each show a different rule, and most build a document
 * from it through Document. Lookups go by key and language, with English standing in for a missing
 * translation, or by row and column for the raw cells. Malformed tables are passed to the
 * constructor, which has to refuse them with a message that names the file and the fault.
 */
#include "localization/LocalizationDocument.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvia::Localization {
namespace {

// The first two columns make the key and each further column is a language. The Ok row has empty
// cells, while the Short row ends before the Russian and German columns, so both kinds of missing
// translation are covered. The last row has neither group nor name and therefore yields no key,
// though its other cells are filled.
constexpr std::string_view Table =
    "Group,Name,English,Russian,German\n"
    ",AppName,Hidden Objects,Поиск предметов,Wimmelbild\n"
    "CategoryName,all,All,Все,Alle\n"
    "Button,Ok,OK,,\n"
    "Message,Two,first<br>second,первая<br>вторая,erste<br>zweite\n"
    "Message,Quoted,\"Say \"\"hi\"\", friend\",\"  Скажи, друг\",\n"
    "Message,Lines,\"one\r\ntwo\",\"раз\nдва\",eins\n"
    "Message,Short,Only English\n"
    ",,skipped,row,entirely\n";

LocalizationDocument Document() {
    return LocalizationDocument(Table, "Test.csv");
}

TEST(LocalizationDocumentTest, KeysAreGroupAndNameOrTheNameAlone) {
    const auto document = Document();
    // Keys keep the order of the file. The table has eight rows below the header but only seven
    // keys, because the nameless one is left out.
    EXPECT_EQ(document.OrderedKeys(),
              (std::vector<std::string>{"AppName", "CategoryName_all", "Button_Ok", "Message_Two", "Message_Quoted",
                                        "Message_Lines", "Message_Short"}));
    EXPECT_TRUE(document.ContainsKey("CategoryName_all"));
    // Once a row has a group, its name alone no longer finds it.
    EXPECT_FALSE(document.ContainsKey("all"));
    EXPECT_FALSE(document.ContainsKey(""));
    EXPECT_EQ(document.Languages(),
              (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::German}));
}

struct LookupCase {
    const char* name;
    std::string key;
    SystemLanguage language;
    std::string text;
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class LocalizationDocumentLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LocalizationDocumentLookup, FindsTheTranslationOrFallsBackToEnglish) {
    // The temporary document lives until the end of the whole comparison, so a result that refers
    // into it would still be valid.
    EXPECT_EQ(Document().Item(GetParam().key, GetParam().language), GetParam().text);
}

// English is used in four situations: the cell is empty, the row is too short to have it, the
// language has no column, or the language is Unknown. A <br> tag and a CRLF inside a quoted cell
// both come out as a single line feed, while leading spaces are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    LocalizationDocumentTest, LocalizationDocumentLookup,
    ::testing::Values(
        LookupCase{"Translated", "AppName", SystemLanguage::Russian, "Поиск предметов"},
        LookupCase{"EmptyCellShowsEnglish", "Button_Ok", SystemLanguage::German, "OK"},
        LookupCase{"CellMissingFromAShortRowShowsEnglish", "Message_Short", SystemLanguage::Russian, "Only English"},
        LookupCase{"LanguageWithoutAColumnShowsEnglish", "AppName", SystemLanguage::French, "Hidden Objects"},
        LookupCase{"UnknownLanguageShowsEnglish", "AppName", SystemLanguage::Unknown, "Hidden Objects"},
        LookupCase{"BrBecomesALineBreak", "Message_Two", SystemLanguage::Russian, "первая\nвторая"},
        LookupCase{"QuotesAndCommasSurvive", "Message_Quoted", SystemLanguage::English, "Say \"hi\", friend"},
        LookupCase{"LeadingSpacesAreKept", "Message_Quoted", SystemLanguage::Russian, "  Скажи, друг"},
        LookupCase{"CellOverSeveralLines", "Message_Lines", SystemLanguage::English, "one\ntwo"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The fallback covers a missing translation but not a missing key, so these lookups throw even
// when English is asked for.
TEST(LocalizationDocumentTest, MissingKeyIsAnError) {
    const auto document = Document();
    EXPECT_THROW(document.Item("Nope"), std::out_of_range);
    EXPECT_THROW(document.Item("Nope", SystemLanguage::English), std::out_of_range);
    EXPECT_THROW(document.IsEmptyText("Nope", SystemLanguage::English), std::out_of_range);
}

// IsEmptyText looks at the cell itself and does not fall back: Button_Ok is empty in Russian
// although Item would return the English "OK". A missing cell or a missing column also counts as
// empty.
TEST(LocalizationDocumentTest, EmptyTextIsToldPerLanguage) {
    const auto document = Document();
    EXPECT_TRUE(document.IsEmptyText("Button_Ok", SystemLanguage::Russian));
    EXPECT_FALSE(document.IsEmptyText("Button_Ok", SystemLanguage::English));
    EXPECT_TRUE(document.IsEmptyText("Message_Short", SystemLanguage::German));
    EXPECT_TRUE(document.IsEmptyText("AppName", SystemLanguage::French));
}

TEST(LocalizationDocumentTest, LanguagesByValueAndByName) {
    const auto document = Document();
    EXPECT_TRUE(document.ContainsLanguage(SystemLanguage::German));
    EXPECT_FALSE(document.ContainsLanguage(SystemLanguage::French));

    // Starts with a value other than the expected one, so that the assignment by the call can be
    // seen.
    SystemLanguage language = SystemLanguage::English;
    EXPECT_TRUE(document.ContainsLanguage("Russian", language));
    EXPECT_EQ(language, SystemLanguage::Russian);
    // The language is written even when the result is false. French with false means a known
    // language without a column; Unknown with false means the name is no language at all.
    EXPECT_FALSE(document.ContainsLanguage("French", language));
    EXPECT_EQ(language, SystemLanguage::French);

    LogCapture log;
    EXPECT_FALSE(document.ContainsLanguage("Klingon", language));
    EXPECT_EQ(language, SystemLanguage::Unknown);
    EXPECT_TRUE(log.Contains("'Klingon' is not a language name"));
}

// A table without English can be built and read. Only the row "No" fails, since its Russian cell
// is empty and there is no English column to fall back to.
TEST(LocalizationDocumentTest, WithoutAnEnglishColumnOnlyTheFallbackFails) {
    const LocalizationDocument document("g,n,Russian\n,Yes,Да\n,No,\n", "NoEnglish.csv");
    EXPECT_EQ(document.Item("Yes", SystemLanguage::Russian), "Да");
    EXPECT_THROW(document.Item("No", SystemLanguage::Russian), std::out_of_range);
}

TEST(LocalizationDocumentTest, TheCellsStayReadableAsACsvDocument) {
    const auto document = Document();
    // Rows and columns are counted from 0 here. The first two columns are the group and the name,
    // so Russian, the second language, is column 3.
    EXPECT_EQ(document.Item(LocalizationDocument::HeaderRowIndex, 3).Data(), "Russian");
    // The cell keeps the bare name as written, although the key of this row is CategoryName_all.
    EXPECT_EQ(document.Item(2, LocalizationDocument::KeysColumnIndex).Data(), "all");
    EXPECT_EQ(document.Item(0, 2).GetData(), SystemLanguage::English);
    // GetData reads a header cell as a language, and "Group" is not one.
    EXPECT_THROW(document.Item(0, 0).GetData(), std::invalid_argument);
    EXPECT_THROW(document.Item(99), std::out_of_range);
    EXPECT_THROW(document.Item(0, 99), std::out_of_range);
}

struct MalformedCase {
    const char* name;
    std::string text;
    std::string error;  // a part of the message
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class LocalizationDocumentMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(LocalizationDocumentMalformed, StopsWithAnErrorNamingTheFileAndLine) {
    try {
        LocalizationDocument document(GetParam().text, "Broken.csv");
        FAIL() << "the table was built";
    } catch (const std::runtime_error& error) {
        // Only runtime errors are caught. A std::out_of_range is a logic error, so one escaping
        // from the constructor would fail the test.
        const std::string message = error.what();
        EXPECT_NE(message.find("Broken.csv"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().error), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LocalizationDocumentTest, LocalizationDocumentMalformed,
    ::testing::Values(
        MalformedCase{"EmptyFile", "", "no header row"},
        MalformedCase{"HeaderNamesNoLanguage", "g,n,English,Englisch\n", "line 1: column 4 is headed 'Englisch'"},
        MalformedCase{"HeaderNamesUnknown", "g,n,Unknown\n", "line 1: column 3 is headed 'Unknown'"},
        MalformedCase{"EmptyHeaderCell", "g,n,English,\n", "line 1: column 4 is headed ''"},
        MalformedCase{"LanguageTwice", "g,n,English,English\n", "line 1: the language English heads two columns"},
        MalformedCase{"EmptyLine", "g,n,English\n,A,a\n\n,B,b\n", "line 3: empty line"},
        MalformedCase{"OneCell", "g,n,English\nlonely\n", "line 2: the row has 1 cell"},
        MalformedCase{"MoreCellsThanTheHeader", "g,n,English\n,A,a,extra\n", "line 2: the row has 4 cells"},
        MalformedCase{"RepeatedKey", "g,n,English\nButton,Ok,OK\n,\"x\ny\",z\n,Button_Ok,again\n",
                      "line 5: the key 'Button_Ok' is already used"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(LocalizationDocumentTest, ReadsAFile) {
    testing::TempFolder folder;
    // The file has a byte order mark and CRLF line ends. A carriage return left on the header
    // would keep its last cell from matching English.
    testing::WriteText(folder / "Localization.csv", "\xEF\xBB\xBFGroup,Name,English\r\n,AppName,Orvia\r\n");
    const LocalizationDocument document(folder / "Localization.csv");
    EXPECT_EQ(document.Item("AppName", SystemLanguage::English), "Orvia");
}

}  // namespace
}  // namespace orvia::Localization
