#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvia::AnalyticsCore {

// One parameter value of an analytics event. The game's own events carry strings and 32-bit
// integers; the other kinds are here because extra-parameter functions and providers may use
// them, and the services tell them apart (an integer stays an integer, a bool becomes "True").
// std::monostate stands for a value that is missing; providers skip it.
using AnalyticsValue = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double, bool>;

// Thrown by AnalyticsParams::Add for a key that is already present.
class DuplicateParamError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The parameters of one analytics event: keys in the order they were added (the order the
// services and the debug overlay show them), each key once. Events carry a handful of entries,
// so a flat list beats a hash map, and Clear keeps its storage for the next event: the hub and
// the event vocabulary reuse one set for every event. A plain value; whoever holds it decides
// which thread uses it.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    AnalyticsParams() = default;
    // Adds the entries in order, as Add does (a repeated key throws).
    AnalyticsParams(std::initializer_list<Entry> entries);

    // Appends a new key; a key that is already present throws DuplicateParamError and leaves the
    // set as it was.
    void Add(std::string key, AnalyticsValue value);
    // Replaces the value of a present key in place, or appends the key.
    void Set(std::string key, AnalyticsValue value);
    // False when the key was not present.
    bool Remove(std::string_view key);
    void Clear() { _entries.clear(); }

    // The value under `key`, or null; valid until the set changes.
    const AnalyticsValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t Size() const { return _entries.size(); }
    bool IsEmpty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    // Same keys with the same values in the same order.
    bool operator==(const AnalyticsParams&) const = default;

    // A value as text, the way the services print it: integers in decimal, doubles in their
    // shortest exact form, bools as "True" / "False", a missing value as nothing.
    static std::string FormatValue(const AnalyticsValue& value);

private:
    std::vector<Entry> _entries;
};

}  // namespace orvia::AnalyticsCore
