/*
 * Converts between UTC time points and a fixed-width text date. Parsing reads digits at fixed
 * positions and refuses whatever departs from the layout, and formatting always writes the full
 * form with seconds, which parsing accepts again for four-digit years.
 */
#include "common/ConfigDate.h"

#include <cstdio>
#include <string>

namespace orvia {

namespace {

// Reads exactly the given number of digits, so signs and spaces fail. The length is checked before
// any character is touched. On a bad digit the value is left partly read, so callers must drop it.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
    if (at + digits > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<std::chrono::sys_seconds> ConfigDate::Parse(std::string_view text) {
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    }
    int year = 0;
    int month = 0;
    int day = 0;
    // The size test must come before text[4] and text[7], which would otherwise read past the end
    // of a short text.
    if (!ReadNumber(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !ReadNumber(text, 5, 2, month) ||
        text[7] != '-' || !ReadNumber(text, 8, 2, day)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Catches dates that have the right digits but do not exist, such as 2021-02-30 or month 13.
    if (!date.ok()) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != ' ') || !ReadNumber(text, 11, 2, hour) || text.size() < 16 ||
            text[13] != ':' || !ReadNumber(text, 14, 2, minute)) {
            return std::nullopt;
        }
        // Past the minutes only the full 19 characters will do, so "10:00:" and "10:00:5" are
        // refused.
        if (text.size() > 16) {
            if (text.size() != 19 || text[16] != ':' || !ReadNumber(text, 17, 2, second)) {
                return std::nullopt;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
    }
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

std::string ConfigDate::Format(std::chrono::sys_seconds time) {
    // Floor rounds down even before 1970, which keeps the clock part from going negative: -1
    // second becomes 1969-12-31 and 23:59:59.
    const auto days = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(days);
    const std::chrono::hh_mm_ss clock(time - days);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace orvia
