/*
 * Builds a CSV row that keeps both the source strings and one Cell made from each, with a bounds
 * check on access.
 */
#include "localization/Row.h"

#include <stdexcept>

namespace orvia::Csv {

Row::Row(std::vector<std::string> cells, int lineNumber) : _lineNumber(lineNumber) {
    Init(std::move(cells));
}

void Row::Init(std::vector<std::string> cells) {
    _items.clear();
    _items.reserve(cells.size());
    for (const auto& cell : cells) {
        _items.emplace_back(cell);
    }
    // Moved only after the loop, which still reads the strings.
    _cells = std::move(cells);
}

const Cell& Row::Item(std::size_t index) const {
    if (index >= _items.size()) {
        throw std::out_of_range("cell " + std::to_string(index) + " of a row with " + std::to_string(_items.size()) +
                                " cells");
    }
    return _items[index];
}

}  // namespace orvia::Csv
