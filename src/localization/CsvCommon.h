#pragma once

#include <array>
#include <cstddef>

namespace orvia::Csv {

// The special characters of the game's CSV dialect, shared by everything that reads the format:
// the delimiter (a comma unless changed), the quote character (a double quote), and the two line
// terminators. The localization file uses the defaults; the delimiter and quote can be changed
// for other files before reading starts. A plain value, owned by whoever reads; not thread-safe.
class CsvCommon {
public:
    static constexpr std::size_t DelimiterIndex = 0;
    static constexpr std::size_t QuoteIndex = 1;
    static constexpr std::size_t CarriageReturnIndex = 2;
    static constexpr std::size_t LineFeedIndex = 3;

    char Delimiter() const { return _specialChars[DelimiterIndex]; }
    void SetDelimiter(char delimiter) { _specialChars[DelimiterIndex] = delimiter; }
    char Quote() const { return _specialChars[QuoteIndex]; }
    void SetQuote(char quote) { _specialChars[QuoteIndex] = quote; }

    const std::array<char, 4>& SpecialChars() const { return _specialChars; }

protected:
    std::array<char, 4> _specialChars{',', '"', '\r', '\n'};
};

}  // namespace orvia::Csv
