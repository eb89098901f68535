#pragma once

#include "localization/CsvCommon.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::Csv {

// What ReadRow makes of a line with nothing on it.
enum class EmptyLineBehavior {
    NoColumns = 0,    // a row without cells (the localization file is read this way)
    EmptyColumn = 1,  // a row with one empty cell
    Ignore = 2,       // skipped; the next line is read instead
    EndOfFile = 3,    // reading stops there
};

// Reads a CSV text row by row. The whole text is taken in at construction and decoded to UTF-8:
// a UTF-8 byte-order mark is dropped, a UTF-16 one (either byte order) is honoured. Lines end
// with CRLF, LF or a lone CR. A cell in quotes may hold delimiters, doubled quotes (one literal
// quote) and line breaks, which come out as "\n" whatever the file used; text right after the
// closing quote joins the cell ("ab"cd reads abcd). Unquoted cells are taken as they stand,
// spaces included. A quote left open at the end of the file ends the cell there, with a warning
// naming the file and the line the cell began on. Owned by one reader at a time; any thread.
class CsvReader : public CsvCommon {
public:
    // `text` is the file's bytes; `name` (a file or asset name) labels warnings and errors.
    CsvReader(std::string_view text, std::string name,
              EmptyLineBehavior emptyLineBehavior = EmptyLineBehavior::NoColumns);
    CsvReader(std::istream& stream, std::string name,
              EmptyLineBehavior emptyLineBehavior = EmptyLineBehavior::NoColumns);
    // Reads the whole file; throws std::runtime_error naming it when it can't be read.
    explicit CsvReader(const std::filesystem::path& path,
                       EmptyLineBehavior emptyLineBehavior = EmptyLineBehavior::NoColumns);

    // Reads the next row into `columns`, reusing its strings and dropping entries beyond the
    // row's cells. False at the end of the text (and, with EndOfFile, at an empty line).
    bool ReadRow(std::vector<std::string>& columns);

    // The 1-based line of the text on which the row read last began (0 before the first row).
    int RowLineNumber() const { return _rowLineNumber; }
    const std::string& Name() const { return _name; }
    EmptyLineBehavior GetEmptyLineBehavior() const { return _emptyLineBehavior; }

    // Turns a file's bytes into UTF-8 text without a byte-order mark.
    static std::string DecodeText(std::string_view bytes);

private:
    // Moves to the next line of the text; false, with no current line, at its end.
    bool ReadLine();
    std::string_view Line() const;
    std::string ReadUnquotedColumn();
    std::string ReadQuotedColumn();

    std::string _text;
    std::string _name;
    EmptyLineBehavior _emptyLineBehavior;
    bool _hasLine = false;
    std::size_t _lineBegin = 0;  // the current line, as a range of _text
    std::size_t _lineEnd = 0;
    std::size_t _nextLine = 0;   // where the line after it starts
    std::size_t _currPos = 0;    // index in the current line
    int _lineNumber = 0;
    int _rowLineNumber = 0;
};

}  // namespace orvia::Csv
