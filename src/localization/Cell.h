#pragma once

#include "localization/SystemLanguage.h"

#include <string>
#include <utility>

namespace orvia::Csv {

// One cell of a CSV row: its text, exactly as the file had it after unquoting. A plain value.
class Cell {
public:
    Cell() = default;
    explicit Cell(std::string data) : _data(std::move(data)) {}

    const std::string& Data() const { return _data; }
    void SetData(std::string data) { _data = std::move(data); }

    // The cell read as a language name (a header cell of the localization file). Throws
    // std::invalid_argument when the text is not one.
    SystemLanguage GetData() const;

private:
    std::string _data;
};

}  // namespace orvia::Csv
