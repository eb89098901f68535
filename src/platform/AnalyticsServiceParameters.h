#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvia {

// A parameter value as the outside analytics services take it: text, a whole number, a
// fractional number or a flag. The services that know no flags get their own text form from the
// provider instead.
using AnalyticsServiceValue = std::variant<std::string, std::int64_t, double, bool>;

// The parameters of one event, in the order the game added them.
using AnalyticsServiceParameters = std::vector<std::pair<std::string, AnalyticsServiceValue>>;

}  // namespace orvia
