#pragma once

#include "localization/CsvReader.h"
#include "localization/Row.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::Csv {

// A whole CSV file in memory: every row in file order, each remembering the line it began on.
// Built once from a file or its bytes and then only read. Any thread, one owner.
class CsvDocument {
public:
    CsvDocument() = default;
    // `name` (a file or asset name) labels errors about the content.
    CsvDocument(std::string_view bytes, std::string name,
                EmptyLineBehavior emptyLineBehavior = EmptyLineBehavior::NoColumns);
    // Throws std::runtime_error naming the file when it can't be read.
    explicit CsvDocument(const std::filesystem::path& path,
                         EmptyLineBehavior emptyLineBehavior = EmptyLineBehavior::NoColumns);
    virtual ~CsvDocument() = default;
    CsvDocument(const CsvDocument&) = default;
    CsvDocument& operator=(const CsvDocument&) = default;
    CsvDocument(CsvDocument&&) = default;
    CsvDocument& operator=(CsvDocument&&) = default;

    const std::vector<Row>& Rows() const { return _rows; }
    std::size_t RowsCount() const { return _rows.size(); }
    // Both throw std::out_of_range for an index past the end.
    const Row& Item(std::size_t row) const;
    const Cell& Item(std::size_t row, std::size_t column) const;

    const std::string& Name() const { return _name; }

private:
    void ReadAll(CsvReader& reader);

    std::vector<Row> _rows;
    std::string _name;
};

}  // namespace orvia::Csv
