#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::Localization {

// A group of text keys that share a prefix and are read by position or by the part after the
// prefix: the category names ("CategoryName_" + category id), the category descriptions and the
// titles and messages of the local notifications. Texts come from Texts in the current language.
// The keys are static constants; a group is created once by Texts and lives for the run. Main
// thread.
class TextArray {
public:
    TextArray(std::string_view prefix, std::span<const std::string_view> keys);

    std::string_view Prefix() const { return _prefix; }
    // The group's full keys, in index order.
    std::span<const std::string_view> Array() const { return _keys; }
    // 0 to Count() - 1.
    const std::vector<int>& Indexes() const { return _indexes; }
    int Count() const { return static_cast<int>(_keys.size()); }

    // The text of the index-th key; throws std::out_of_range outside 0..Count() - 1.
    std::string Item(int index) const;
    // The text of Prefix() + name when the table has that key, else `name` itself, so a category
    // id without a row shows as the id.
    std::string Item(std::string_view name) const;

    std::string operator[](int index) const { return Item(index); }
    std::string operator[](std::string_view name) const { return Item(name); }

private:
    std::string_view _prefix;
    std::span<const std::string_view> _keys;
    std::vector<int> _indexes;
};

}  // namespace orvia::Localization
