/*
 * Turns parsed CSV rows into a lookup from key to translations. Both constructors let the base
 * class parse the input and then run Build, which reads the header first because its
 * column-to-language map decides where the cells of later rows go. The lookups work on the
 * finished dictionary and do not go back to the rows. An error in the table throws out of the
 * constructor, so no partly filled document is left to use.
 */
#include "localization/LocalizationDocument.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <stdexcept>

namespace orvia::Localization {

namespace {

// `from` must not be empty: an empty pattern matches at every position and the loop would not end.
// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. With "a<br>b" the match is at 1, four characters become one, and the search goes
// on from 2.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// NoColumns makes an empty line arrive as a row with no cells, which Build detects and reports
// with its line number.
LocalizationDocument::LocalizationDocument(std::string_view bytes, std::string name)
    : CsvDocument(bytes, std::move(name), Csv::EmptyLineBehavior::NoColumns) {
    Build();
}

LocalizationDocument::LocalizationDocument(const std::filesystem::path& path)
    : CsvDocument(path, Csv::EmptyLineBehavior::NoColumns) {
    Build();
}

void LocalizationDocument::Build() {
    // Does not return, so the code after each check can rely on what was checked, such as
    // `language` holding a value.
    const auto fail = [this](const Csv::Row& row, const std::string& what) {
        throw std::runtime_error("[Localization] " + Name() + ": line " + std::to_string(row.LineNumber()) + ": " +
                                 what);
    };
    if (RowsCount() == 0) {
        throw std::runtime_error("[Localization] " + Name() + ": the file is empty, it has no header row");
    }

    const Csv::Row& header = Item(HeaderRowIndex);
    for (std::size_t column = KeysColumnIndex + 1; column < header.CellCount(); ++column) {
        const std::string& name = header[column].Data();
        const auto language = ParseLanguage(name);
        if (!language || *language == SystemLanguage::Unknown) {
            fail(header, "column " + std::to_string(column + 1) + " is headed '" + name +
                             "', which is not a language name");
        }
        // Two columns for one language would write to the same entry of a text, and the later one
        // would win.
        if (std::find(_languages.begin(), _languages.end(), *language) != _languages.end()) {
            fail(header, "the language " + name + " heads two columns");
        }
        _languageIndex.emplace(column, *language);
        _languages.push_back(*language);
    }

    for (std::size_t index = HeaderRowIndex + 1; index < RowsCount(); ++index) {
        const Csv::Row& row = Item(index);
        if (row.CellCount() == 0) {
            fail(row, "empty line (the table may not have any)");
        }
        if (row.CellCount() <= KeysColumnIndex) {
            fail(row, "the row has " + std::to_string(row.CellCount()) + " cell, a group and a name are needed");
        }
        // Keeps the at() lookup below from missing: every column from 2 up to the header's last
        // has a language. A shorter row is allowed and simply gets no entry for the columns it
        // lacks.
        if (row.CellCount() > header.CellCount()) {
            fail(row, "the row has " + std::to_string(row.CellCount()) + " cells, more than the " +
                          std::to_string(header.CellCount()) + " of the header");
        }
        const std::string& group = row[0].Data();
        const std::string& name = row[KeysColumnIndex].Data();
        // Different splits can give the same key: "a_b" with "c" and "a" with "b_c" both make
        // "a_b_c", and the second is refused as a repeat. A group with an empty name keeps its
        // underscore, so only a row with both cells empty is skipped.
        std::string key = group.empty() ? name : group + "_" + name;
        if (key.empty()) {
            continue;
        }
        if (_localizedDictionary.contains(key)) {
            fail(row, "the key '" + key + "' is already used by an earlier row");
        }
        LocalizedText text;
        for (std::size_t column = KeysColumnIndex + 1; column < row.CellCount(); ++column) {
            text[_languageIndex.at(column)] = ReplaceAll(row[column].Data(), StringBr, StringNewLine);
        }
        // The copy has to come first, because the next line moves the key away.
        _orderedKeys.push_back(key);
        _localizedDictionary.emplace(std::move(key), std::move(text));
    }
}

// The reference points into the dictionary, so it is valid only as long as this document is.
const LocalizedText& LocalizationDocument::Item(std::string_view key) const {
    const auto found = _localizedDictionary.find(key);
    if (found == _localizedDictionary.end()) {
        throw std::out_of_range("[Localization] " + Name() + " has no text with the key '" + std::string(key) + "'");
    }
    return found->second;
}

const std::string& LocalizationDocument::Item(std::string_view key, SystemLanguage language) const {
    const LocalizedText& text = Item(key);
    const auto translated = text.find(language);
    // An empty cell and a row that ended before this column are treated alike: both go on to
    // English.
    if (translated != text.end() && !translated->second.empty()) {
        return translated->second;
    }
    const auto english = text.find(SystemLanguage::English);
    // A missing entry has two possible causes. If English is column 4 and the row has 3 cells, the
    // column exists and the text counts as empty; if no column is English, the table cannot serve
    // as a fallback.
    if (english == text.end()) {
        if (!ContainsLanguage(SystemLanguage::English)) {
            throw std::out_of_range("[Localization] " + Name() + " has no English column to fall back on for '" +
                                    std::string(key) + "'");
        }
        // The row stopped before the English column: its English text is empty.
        static const std::string Empty;
        // Static, so the returned reference outlives the call.
        return Empty;
    }
    return english->second;
}

bool LocalizationDocument::ContainsKey(std::string_view key) const {
    return _localizedDictionary.find(key) != _localizedDictionary.end();
}

bool LocalizationDocument::ContainsLanguage(SystemLanguage language) const {
    return std::find(_languages.begin(), _languages.end(), language) != _languages.end();
}

// The name "Unknown" parses, so it logs nothing, but it still answers false because Build lets no
// column have that language.
bool LocalizationDocument::ContainsLanguage(std::string_view name, SystemLanguage& language) const {
    const auto parsed = ParseLanguage(name);
    if (!parsed) {
        Log::Error("[Localization] '{}' is not a language name", name);
        language = SystemLanguage::Unknown;
        return false;
    }
    language = *parsed;
    return ContainsLanguage(language);
}

// Looks at the requested language alone, without the English fallback, so it can be true where
// Item returns a text.
bool LocalizationDocument::IsEmptyText(std::string_view key, SystemLanguage language) const {
    const LocalizedText& text = Item(key);
    const auto translated = text.find(language);
    return translated == text.end() || translated->second.empty();
}

}  // namespace orvia::Localization
