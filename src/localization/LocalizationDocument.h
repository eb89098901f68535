#pragma once

#include "localization/CsvDocument.h"
#include "localization/SystemLanguage.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::Localization {

// One text in every language the file has a column for (an empty string where a cell was empty).
using LocalizedText = std::map<SystemLanguage, std::string>;
// Every text of the file by its key.
using LocalizedDictionary = std::map<std::string, LocalizedText, std::less<>>;

// The table of translations, built from the localization CSV. Row 0 names the language of each
// column from column 2 on (columns 0 and 1 are captions). Every later row is one text: group in
// column 0 (may be empty), name in column 1, translations after it. The key is "group_name", or
// the name alone for an empty group; a row whose key comes out empty is skipped. "<br>" in a
// translation becomes a line break. The file is trusted for nothing: a header cell that is not a
// language (or names one twice), an empty line, a row with fewer than two cells or more cells than
// the header, and a repeated key all throw std::runtime_error naming the file and the line.
// Built once, then only read; owned by Texts. Any thread, but not concurrently with replacement.
class LocalizationDocument : public Csv::CsvDocument {
public:
    static constexpr std::size_t HeaderRowIndex = 0;
    static constexpr std::size_t KeysColumnIndex = 1;
    static constexpr std::string_view StringBr = "<br>";
    static constexpr std::string_view StringNewLine = "\n";

    // `name` labels errors (the asset or file name).
    LocalizationDocument(std::string_view bytes, std::string name);
    explicit LocalizationDocument(const std::filesystem::path& path);

    // Rows and cells by index, as in any CSV document.
    using CsvDocument::Item;
    // The key's texts; throws std::out_of_range for a key the table does not hold.
    const LocalizedText& Item(std::string_view key) const;
    // The key's text in the language, or its English text when that translation is empty or the
    // table has no column for the language. Throws std::out_of_range for a missing key, and when
    // the English text is needed but the table has no English column.
    const std::string& Item(std::string_view key, SystemLanguage language) const;

    bool ContainsKey(std::string_view key) const;
    bool ContainsLanguage(SystemLanguage language) const;
    // Parses the name; an unknown name is logged, gives Unknown and answers false.
    bool ContainsLanguage(std::string_view name, SystemLanguage& language) const;
    // Whether the key's translation in the language is empty (or has no column). Throws
    // std::out_of_range for a missing key.
    bool IsEmptyText(std::string_view key, SystemLanguage language) const;

    // The languages of the columns, in column order.
    const std::vector<SystemLanguage>& Languages() const { return _languages; }
    // Every key, in the order of the file's rows.
    const std::vector<std::string>& OrderedKeys() const { return _orderedKeys; }
    const LocalizedDictionary& Dictionary() const { return _localizedDictionary; }

private:
    void Build();

    LocalizedDictionary _localizedDictionary;
    std::map<std::size_t, SystemLanguage> _languageIndex;
    std::vector<SystemLanguage> _languages;
    std::vector<std::string> _orderedKeys;
};

}  // namespace orvia::Localization
