/*
 * Reads a cell's text as a language through ParseLanguage, throwing with the quoted text when
 * nothing matches.
 */
#include "localization/Cell.h"

#include <stdexcept>

namespace orvia::Csv {

SystemLanguage Cell::GetData() const {
    const auto language = ParseLanguage(_data);
    if (!language) {
        throw std::invalid_argument("'" + _data + "' is not a language name");
    }
    return *language;
}

}  // namespace orvia::Csv
