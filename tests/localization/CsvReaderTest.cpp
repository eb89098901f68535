/*
 * Checks how CSV text is split into rows and cells. Most cases go through ReadAll, which calls
 * ReadRow until it returns false and collects the rows for comparison with a table of expected
 * ones. The remaining tests drive a reader directly, to look at what changes between calls: the
 * reused column list, the line number of a row, the delimiter and quote settings, and the
 * different sources a reader can be built from.
 */
#include "localization/CsvReader.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <ostream>
#include <string>
#include <vector>

namespace orvia::Csv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The reader works on a view, so the text has to stay alive until the last row is read; here it
// lasts for the whole call.
Rows ReadAll(std::string_view text, EmptyLineBehavior behavior = EmptyLineBehavior::NoColumns) {
    CsvReader reader(text, "test.csv", behavior);
    Rows rows;
    std::vector<std::string> columns;
    while (reader.ReadRow(columns)) {
        // The same column list is overwritten by the next ReadRow, so each row is copied before
        // going on.
        rows.push_back(columns);
    }
    return rows;
}

struct ReadCase {
    const char* name;
    // A std::string and not a C string, because the UTF-16 cases contain zero bytes.
    std::string text;
    Rows rows;
    // Makes a failure print the case name in place of the raw contents of the struct.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class CsvReaderCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReaderCases, ReadsTheRowsOfTheText) {
    EXPECT_EQ(ReadAll(GetParam().text), GetParam().rows);
}

// A line end closes a row but does not open another, so text ending in one gives no extra empty
// row. Four commas in ",a,,b," give five cells, the outer two empty. A quote has meaning only at
// the start of a cell; later in an unquoted cell it is plain text. The UTF-16 texts are built with
// an explicit length, since a plain literal would stop at its first zero byte, and one is split
// before "a" because that letter would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    CsvReaderTest, CsvReaderCases,
    ::testing::Values(
        ReadCase{"PlainCells", "a,b,c\nd,e,f\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
        ReadCase{"NoTerminatorAfterTheLastLine", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        ReadCase{"EmptyText", "", {}},
        ReadCase{"CrLfLineEnds", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        ReadCase{"LoneCarriageReturnEndsALine", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
        ReadCase{"EmptyCellsBetweenAndAtTheEnds", ",a,,b,", {{"", "a", "", "b", ""}}},
        ReadCase{"SpacesAreKept", "  a , b  ", {{"  a ", " b  "}}},
        ReadCase{"QuotedCommaStaysInTheCell", "\"Hello, world\",x", {{"Hello, world", "x"}}},
        ReadCase{"DoubledQuoteIsOneQuote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        ReadCase{"OnlyADoubledQuote", "\"\"\"\"", {{"\""}}},
        ReadCase{"EmptyQuotedCell", "\"\",x", {{"", "x"}}},
        ReadCase{"QuotedLineFeedIsKept", "\"one\ntwo\",x\ny", {{"one\ntwo", "x"}, {"y"}}},
        ReadCase{"QuotedCrLfBecomesALineFeed", "\"one\r\ntwo\",x\r\n", {{"one\ntwo", "x"}}},
        ReadCase{"QuotedEmptyLinesAreKept", "\"a\n\n\nb\"", {{"a\n\n\nb"}}},
        ReadCase{"TextAfterTheClosingQuoteJoinsTheCell", "\"ab\"cd,e", {{"abcd", "e"}}},
        ReadCase{"QuoteInsideAnUnquotedCellIsPlainText", "ab\"cd,e", {{"ab\"cd", "e"}}},
        ReadCase{"QuotedCellLastOnTheLine", "x,\"a,b\"\ny", {{"x", "a,b"}, {"y"}}},
        ReadCase{"Utf8ByteOrderMarkIsDropped", "\xEF\xBB\xBFKey,English\n", {{"Key", "English"}}},
        ReadCase{"Utf16LittleEndian", std::string("\xFF\xFE" "a\0,\0\xD0\x04\n\0", 10), {{"a", "\xD3\x90"}}},
        ReadCase{"Utf16BigEndianWithASurrogatePair", std::string("\xFE\xFF\0x\xD8\x3D\xDE\x00", 8),
                 {{"x\xF0\x9F\x98\x80"}}},
        ReadCase{"MultiByteTextPassesUnchanged", "Привет,„Hallo“", {{"Привет", "„Hallo“"}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct EmptyLineCase {
    const char* name;
    EmptyLineBehavior behavior;
    Rows rows;
    friend void PrintTo(const EmptyLineCase& c, std::ostream* os) { *os << c.name; }
};

class CsvReaderEmptyLines : public ::testing::TestWithParam<EmptyLineCase> {};

TEST_P(CsvReaderEmptyLines, AnEmptyLineIsReadAsTheBehaviourSays) {
    // The empty line stands between two filled ones, so the result tells skipping it from stopping
    // at it: only in the second case is "c" lost.
    EXPECT_EQ(ReadAll("a,b\n\nc\n", GetParam().behavior), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    CsvReaderTest, CsvReaderEmptyLines,
    ::testing::Values(EmptyLineCase{"NoColumns", EmptyLineBehavior::NoColumns, {{"a", "b"}, {}, {"c"}}},
                      EmptyLineCase{"EmptyColumn", EmptyLineBehavior::EmptyColumn, {{"a", "b"}, {""}, {"c"}}},
                      EmptyLineCase{"Ignore", EmptyLineBehavior::Ignore, {{"a", "b"}, {"c"}}},
                      EmptyLineCase{"EndOfFile", EmptyLineBehavior::EndOfFile, {{"a", "b"}}}),
    [](const ::testing::TestParamInfo<EmptyLineCase>& info) { return std::string(info.param.name); });

// The list starts longer than either row. It must shrink from 4 entries to 3 and then to 1, with
// none of the old strings left behind.
TEST(CsvReaderTest, ReusedListIsOverwrittenAndCutToTheRow) {
    CsvReader reader("a,b,c\nd\n", "test.csv");
    std::vector<std::string> columns{"old1", "old2", "old3", "old4"};
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(columns, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(columns, (std::vector<std::string>{"d"}));
    EXPECT_FALSE(reader.ReadRow(columns));
}

TEST(CsvReaderTest, RowsKnowTheLineTheyBeganOnPastCellsThatSpanLines) {
    CsvReader reader("h\n\"two\nlines\",x\nlast\n", "test.csv");
    std::vector<std::string> columns;
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(reader.RowLineNumber(), 1);
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(reader.RowLineNumber(), 2);
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(reader.RowLineNumber(), 4);
}

TEST(CsvReaderTest, UnclosedQuoteEndsTheCellAtTheEndOfTheFileWithAWarning) {
    LogCapture log;
    EXPECT_EQ(ReadAll("a,b\nc,\"open\nstill open"), (Rows{{"a", "b"}, {"c", "open\nstill open"}}));
    EXPECT_TRUE(log.Contains("test.csv: line 2: a quoted cell is still open at the end of the file"));
}

TEST(CsvReaderTest, OtherDelimiterAndQuote) {
    CsvReader reader("'a;b';c,d\n", "test.csv");
    // Both settings are made before the first ReadRow. With a semicolon as delimiter the comma is
    // ordinary text, so "c,d" stays one cell.
    reader.SetDelimiter(';');
    reader.SetQuote('\'');
    std::vector<std::string> columns;
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(columns, (std::vector<std::string>{"a;b", "c,d"}));
}

TEST(CsvReaderTest, ReadsFromAStream) {
    std::istringstream stream("\xEF\xBB\xBFx,\"y,z\"\r\n");
    CsvReader reader(stream, "stream");
    std::vector<std::string> columns;
    ASSERT_TRUE(reader.ReadRow(columns));
    EXPECT_EQ(columns, (std::vector<std::string>{"x", "y,z"}));
}

TEST(CsvReaderTest, UnreadableFileIsAnErrorNamingIt) {
    // The constructor itself has to throw, before any row is asked for, and its message must
    // contain the path.
    try {
        CsvReader reader(std::filesystem::path("/nonexistent/folder/Table.csv"));
        FAIL() << "a missing file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/folder/Table.csv"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvia::Csv
