/*
 * Builds the table by pulling rows from a short-lived CsvReader until it reports the end; both
 * constructors share that loop, and lookups are bounds-checked.
 */
#include "localization/CsvDocument.h"

#include <stdexcept>

namespace orvia::Csv {

CsvDocument::CsvDocument(std::string_view bytes, std::string name, EmptyLineBehavior emptyLineBehavior)
    : _name(std::move(name)) {
    // Takes _name, since the parameter was moved from in the initializer list.
    CsvReader reader(bytes, _name, emptyLineBehavior);
    ReadAll(reader);
}

CsvDocument::CsvDocument(const std::filesystem::path& path, EmptyLineBehavior emptyLineBehavior)
    : _name(path.string()) {
    CsvReader reader(path, emptyLineBehavior);
    ReadAll(reader);
}

void CsvDocument::ReadAll(CsvReader& reader) {
    std::vector<std::string> columns;
    while (reader.ReadRow(columns)) {
        _rows.emplace_back(columns, reader.RowLineNumber());
    }
}

const Row& CsvDocument::Item(std::size_t row) const {
    // The index is unsigned, so a negative argument wraps to a huge value and throws too.
    if (row >= _rows.size()) {
        throw std::out_of_range(_name + ": row " + std::to_string(row) + " of " + std::to_string(_rows.size()));
    }
    return _rows[row];
}

const Cell& CsvDocument::Item(std::size_t row, std::size_t column) const {
    return Item(row).Item(column);
}

}  // namespace orvia::Csv
