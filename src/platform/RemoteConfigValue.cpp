/*
 * Reads one JSON value as the type the caller asks for. Each reader tries the matching JSON kinds
 * first and then, for numbers and booleans, the trimmed text of a string. Text must be consumed
 * whole, so a partly numeric string gives nothing rather than its leading digits. The readers
 * change no state and can be called in any order.
 */
#include "platform/RemoteConfigValue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace orvia {

namespace {

// The result points into the caller's text, here the string held by the JSON value, so nothing is
// copied.
std::string_view Trim(std::string_view text) {
    // The cast is required: isspace is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::string RemoteConfigValue::StringValue() const {
    // Handled before dump, which would put quotes around a string and escape its contents.
    if (_raw.is_string()) {
        return _raw.get<std::string>();
    }
    if (_raw.is_null()) {
        return {};
    }
    return _raw.dump();
}

std::optional<std::int64_t> RemoteConfigValue::LongValue() const {
    // Must come before the integer check, which is true for unsigned numbers as well. There
    // 9223372036854775808, one above the largest signed value, would turn negative instead of
    // giving nothing.
    if (_raw.is_number_unsigned()) {
        const auto value = _raw.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (_raw.is_number_integer()) {
        return _raw.get<std::int64_t>();
    }
    if (!_raw.is_string()) {
        return std::nullopt;
    }
    std::string_view text = Trim(_raw.get_ref<const std::string&>());
    // from_chars accepts a minus sign but no plus, so "+5" is read as "5".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` rejects leftovers: "12.5" stops at the dot and gives nothing. Text beyond
    // the 64-bit range sets `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> RemoteConfigValue::BooleanValue() const {
    if (_raw.is_boolean()) {
        return _raw.get<bool>();
    }
    // Covers signed and unsigned integers, but not 1.0, which JSON stores as a floating-point
    // number and which gives nothing here.
    if (_raw.is_number_integer()) {
        const auto value = _raw.get<std::int64_t>();
        if (value == 0 || value == 1) {
            return value == 1;
        }
        return std::nullopt;
    }
    if (!_raw.is_string()) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 6> TrueWords{"1", "true", "t", "yes", "y", "on"};
    static constexpr std::array<std::string_view, 7> FalseWords{"0", "false", "f", "no", "n", "off", ""};
    // " Yes " becomes "yes", so the word lists need only lower-case entries.
    const std::string word = Lower(Trim(_raw.get_ref<const std::string&>()));
    if (std::find(TrueWords.begin(), TrueWords.end(), word) != TrueWords.end()) {
        return true;
    }
    if (std::find(FalseWords.begin(), FalseWords.end(), word) != FalseWords.end()) {
        return false;
    }
    return std::nullopt;
}

std::optional<double> RemoteConfigValue::DoubleValue() const {
    if (_raw.is_number()) {
        return _raw.get<double>();
    }
    if (!_raw.is_string()) {
        return std::nullopt;
    }
    const std::string_view text = Trim(_raw.get_ref<const std::string&>());
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as numbers; the isfinite check turns them away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvia
