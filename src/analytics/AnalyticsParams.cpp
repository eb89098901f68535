/*
 * Keeps event parameters in a vector in insertion order and finds them by comparing keys one after
 * another. Add and Set both append a new key and differ only when the key is present: Add throws,
 * Set overwrites. That check in both is what keeps the keys unique.
 */
#include "analytics/AnalyticsParams.h"

#include <fmt/format.h>

#include <algorithm>

namespace orvia::AnalyticsCore {

AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> entries) {
    _entries.reserve(entries.size());
    for (const Entry& entry : entries) {
        // Going through Add applies the duplicate check; a repeated key throws out of the
        // constructor, so no set is created.
        Add(entry.first, entry.second);
    }
}

void AnalyticsParams::Add(std::string key, AnalyticsValue value) {
    if (Contains(key)) {
        throw DuplicateParamError(fmt::format("analytics parameter \"{}\" is already present", key));
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

void AnalyticsParams::Set(std::string key, AnalyticsValue value) {
    for (Entry& entry : _entries) {
        if (entry.first == key) {
            // The entry keeps its place: setting a to 3 in (a=1, b=2) gives (a=3, b=2).
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

bool AnalyticsParams::Remove(std::string_view key) {
    const auto found = std::find_if(_entries.begin(), _entries.end(),
                                    [key](const Entry& entry) { return entry.first == key; });
    if (found == _entries.end()) {
        return false;
    }
    // Later entries move up one place, so the order holds but pointers from Find may no longer be
    // valid.
    _entries.erase(found);
    return true;
}

const AnalyticsValue* AnalyticsParams::Find(std::string_view key) const {
    for (const Entry& entry : _entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

// std::visit picks the operator for the kind held and needs one for each kind in the variant. A
// missing value and an empty string both come out as empty text.
std::string AnalyticsParams::FormatValue(const AnalyticsValue& value) {
    struct Formatter {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(std::int32_t number) const { return fmt::format("{}", number); }
        std::string operator()(std::int64_t number) const { return fmt::format("{}", number); }
        std::string operator()(double number) const { return fmt::format("{}", number); }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
    };
    return std::visit(Formatter{}, value);
}

}  // namespace orvia::AnalyticsCore
