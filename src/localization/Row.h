#pragma once

#include "localization/Cell.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvia::Csv {

// One row of a CSV document: its cells in order, the strings they were made from, and the line
// of the file the row began on (so errors can point at it). A plain value.
class Row {
public:
    Row() = default;
    explicit Row(std::vector<std::string> cells, int lineNumber = 0);

    // Replaces the cells with one per string, in order.
    void Init(std::vector<std::string> cells);

    const std::vector<std::string>& Cells() const { return _cells; }
    const std::vector<Cell>& Items() const { return _items; }
    std::size_t CellCount() const { return _items.size(); }
    // Throws std::out_of_range past the last cell.
    const Cell& Item(std::size_t index) const;
    const Cell& operator[](std::size_t index) const { return Item(index); }

    // 1-based; 0 for a row that was not read from a file.
    int LineNumber() const { return _lineNumber; }

private:
    std::vector<std::string> _cells;
    std::vector<Cell> _items;
    int _lineNumber = 0;
};

}  // namespace orvia::Csv
