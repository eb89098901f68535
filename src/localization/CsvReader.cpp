/*
 * Decodes the whole input to UTF-8 up front, then walks it through a window that marks the current
 * line inside _text. ReadRow picks a cell reader by the cell's first character, and both readers
 * leave _currPos on the delimiter or at the line's end, which tells ReadRow whether another cell
 * follows. A quoted cell may move the window to later lines, so Line() has to be fetched again
 * after each cell.
 */
#include "localization/CsvReader.h"

#include "engine/io/FileUtil.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <istream>
#include <iterator>
#include <stdexcept>

namespace orvia::Csv {

namespace {

// Cells that span lines keep their breaks as the platform's line separator; every platform the
// game runs on uses a line feed.
constexpr char NewLine = '\n';

// Writes one to four bytes, six payload bits in each continuation byte: U+20AC becomes E2 82 AC.
// Surrogates and values above 0x10FFFF are not checked here; the caller must keep them out.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Only a starting size: a two-byte unit from 0x800 up takes three bytes in UTF-8, so the
    // string may still grow.
    out.reserve(bytes.size());
    // Reads bytes i and i + 1, so both must exist. Going through uint8_t stops a negative char
    // from spreading its sign into the upper bits.
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    constexpr std::uint32_t Replacement = 0xFFFD;
    // A trailing odd byte is half a code unit and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // i + 3 is the last byte of the second unit; a pair cut off by the end of the text
            // gets the replacement character.
            if (i + 3 < bytes.size()) {
                const std::uint32_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600. The extra step of 2 below, added to the loop's own, passes the
                    // whole pair.
                    AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // Only the lone high half is replaced; the unit after it is read on its own in the
            // next round.
            AppendUtf8(out, Replacement);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string ReadStream(std::istream& stream) {
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    auto bytes = FileUtil::ReadFile(path);
    if (!bytes) {
        throw std::runtime_error("[Csv] Can't read " + path.string());
    }
    return std::move(*bytes);
}

}  // namespace

// Without a byte-order mark the bytes are kept as they are, with no check that they are valid
// UTF-8.
std::string CsvReader::DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return std::string(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16ToUtf8(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16ToUtf8(bytes.substr(2), true);
    }
    return std::string(bytes);
}

CsvReader::CsvReader(std::string_view text, std::string name, EmptyLineBehavior emptyLineBehavior)
    : _text(DecodeText(text)), _name(std::move(name)), _emptyLineBehavior(emptyLineBehavior) {}

// The temporary string lives until the delegated constructor returns, and by then _text holds its
// own copy.
CsvReader::CsvReader(std::istream& stream, std::string name, EmptyLineBehavior emptyLineBehavior)
    : CsvReader(ReadStream(stream), std::move(name), emptyLineBehavior) {}

CsvReader::CsvReader(const std::filesystem::path& path, EmptyLineBehavior emptyLineBehavior)
    : CsvReader(ReadWholeFile(path), path.string(), emptyLineBehavior) {}

bool CsvReader::ReadLine() {
    if (_nextLine >= _text.size()) {
        // A terminator at the very end of the text does not start another, empty line.
        _hasLine = false;
        // Leaves an empty window, so Line() returns nothing and the loops over cells end.
        _lineBegin = _lineEnd = _text.size();
        _currPos = 0;
        return false;
    }
    _hasLine = true;
    ++_lineNumber;
    _lineBegin = _nextLine;
    const std::size_t terminator = _text.find_first_of("\r\n", _lineBegin);
    if (terminator == std::string::npos) {
        _lineEnd = _nextLine = _text.size();
    } else {
        _lineEnd = terminator;
        // CRLF counts as one break: in "a\r\nb" the terminator is at 1 and the next line starts at
        // 3. Stepping by 1 would add an empty line between them.
        const bool crlf = _text[terminator] == '\r' && terminator + 1 < _text.size() && _text[terminator + 1] == '\n';
        _nextLine = terminator + (crlf ? 2 : 1);
    }
    _currPos = 0;
    return true;
}

std::string_view CsvReader::Line() const {
    return std::string_view(_text).substr(_lineBegin, _lineEnd - _lineBegin);
}

bool CsvReader::ReadRow(std::vector<std::string>& columns) {
    for (;;) {
        if (!ReadLine()) {
            return false;
        }
        // Noted before any cell is read, since a quoted cell can push _lineNumber further.
        _rowLineNumber = _lineNumber;
        if (!Line().empty()) {
            break;
        }
        if (_emptyLineBehavior == EmptyLineBehavior::NoColumns) {
            columns.clear();
            return true;
        }
        // Falls through to the cell loop, which reads one empty unquoted cell from the empty line.
        if (_emptyLineBehavior == EmptyLineBehavior::EmptyColumn) {
            break;
        }
        if (_emptyLineBehavior == EmptyLineBehavior::EndOfFile) {
            return false;
        }
        // Ignore: try the next line.
    }

    std::size_t count = 0;
    for (;;) {
        const std::string_view line = Line();
        std::string column =
            _currPos < line.size() && line[_currPos] == Quote() ? ReadQuotedColumn() : ReadUnquotedColumn();
        if (count < columns.size()) {
            columns[count] = std::move(column);
        } else {
            columns.push_back(std::move(column));
        }
        ++count;
        // A delimiter at the line's end still leads to one more round, so "a," gives two cells,
        // the second empty.
        if (!_hasLine || _currPos >= Line().size()) {
            break;
        }
        ++_currPos;  // the delimiter
    }
    columns.resize(count);
    return true;
}

// A quote inside the cell has no special meaning here: a"b stays a"b. At the line's end the result
// is an empty cell.
std::string CsvReader::ReadUnquotedColumn() {
    const std::string_view line = Line();
    std::size_t end = line.find(Delimiter(), _currPos);
    if (end == std::string_view::npos) {
        end = line.size();
    }
    std::string column(line.substr(_currPos, end - _currPos));
    _currPos = end;
    return column;
}

std::string CsvReader::ReadQuotedColumn() {
    const int openedOn = _lineNumber;
    std::string column;
    ++_currPos;  // the opening quote
    for (;;) {
        const std::string_view line = Line();
        // The line ended inside the quotes. ReadLine resets _currPos to 0, so the cell goes on
        // from the start of the next line, and an empty line inside it adds just its break.
        if (_currPos >= line.size()) {
            if (!ReadLine()) {
                Log::Warning("[Csv] {}: line {}: a quoted cell is still open at the end of the file", _name,
                             openedOn);
                return column;
            }
            column += NewLine;
            continue;
        }
        const char c = line[_currPos];
        if (c == Quote()) {
            // Looks one character ahead to tell a doubled quote from the closing one: "a""b" reads
            // a"b.
            if (_currPos + 1 < line.size() && line[_currPos + 1] == Quote()) {
                column += c;
                _currPos += 2;
                continue;
            }
            break;
        }
        column += c;
        ++_currPos;
    }
    ++_currPos;  // the closing quote
    // Whatever follows the closing quote up to the next delimiter still belongs to the cell.
    const std::string_view line = Line();
    // Quotes in this tail are ordinary characters: "ab"c"d reads abc"d.
    while (_currPos < line.size() && line[_currPos] != Delimiter()) {
        column += line[_currPos++];
    }
    return column;
}

}  // namespace orvia::Csv
