/*
 * Reads a group of localized texts by position or by name: the first form fetches the key stored
 * at that position, the second joins the prefix and the name and asks Texts directly, without
 * consulting the stored keys.
 */
#include "localization/TextArray.h"

#include "localization/Texts.h"

#include <stdexcept>

namespace orvia::Localization {

TextArray::TextArray(std::string_view prefix, std::span<const std::string_view> keys)
    : _prefix(prefix), _keys(keys) {
    _indexes.reserve(keys.size());
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        _indexes.push_back(i);
    }
}

std::string TextArray::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("[Localization] " + std::string(_prefix) + " has no text number " +
                                std::to_string(index) + " (it has " + std::to_string(Count()) + ")");
    }
    return Texts::Get(_keys[static_cast<std::size_t>(index)]);
}

std::string TextArray::Item(std::string_view name) const {
    std::string key(_prefix);
    key += name;
    // Checked first, because Texts::Get would log an unknown key as missing and return it with the
    // prefix still attached.
    if (!Texts::ContainsKey(key)) {
        return std::string(name);
    }
    return Texts::Get(key);
}

}  // namespace orvia::Localization
