/*
 * Checks how a single JSON value is read as an integer, a boolean, text or a fraction, whether it
 * was delivered as a native value or as text. A value that does not fit the requested type gives
 * an empty optional instead of a default or an exception.
 */
#include "platform/RemoteConfigValue.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvia {
namespace {

using nlohmann::json;

TEST(RemoteConfigValueTest, IntegersAreReadFromNumbersAndTheirText) {
    // Spaces around the digits and a leading plus are accepted, but the whole text has to be a
    // number: "12abc" is not read as 12. A fraction is refused even when it is whole, like 3.0.
    // One above INT64_MAX gives nothing instead of wrapping around.
    const std::vector<std::pair<json, std::optional<std::int64_t>>> cases{
        {120, 120},
        {-7, -7},
        {"120", 120},
        {" 42 ", 42},
        {"+5", 5},
        {"-9223372036854775808", INT64_MIN},
        {9223372036854775807LL, INT64_MAX},
        {json(18446744073709551615ULL), std::nullopt},  // beyond 64 bits
        {"9223372036854775808", std::nullopt},
        {3.5, std::nullopt},
        {3.0, std::nullopt},
        {"3.0", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {json::object(), std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(RemoteConfigValue(raw).LongValue(), expected) << raw.dump();
    }
}

TEST(RemoteConfigValueTest, BooleansAreReadFromFlagsDigitsAndWords) {
    // Words are matched without regard to case or surrounding spaces. Among numbers just the
    // integers 1 and 0 count, so 2 and the fraction 1.0 give nothing.
    const std::vector<std::pair<json, std::optional<bool>>> cases{
        {true, true},     {false, false},  {1, true},         {0, false},       {2, std::nullopt},
        {"true", true},   {"TRUE", true},  {" yes ", true},   {"y", true},      {"on", true},
        {"t", true},      {"1", true},     {"false", false},  {"Off", false},   {"no", false},
        {"n", false},     {"f", false},    {"0", false},      {"", false},      {"maybe", std::nullopt},
        {"2", std::nullopt}, {1.0, std::nullopt}, {nullptr, std::nullopt}, {json::array(), std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(RemoteConfigValue(raw).BooleanValue(), expected) << raw.dump();
    }
}

TEST(RemoteConfigValueTest, TextAndFractionsAsDeliveredByTextServices) {
    EXPECT_EQ(RemoteConfigValue(json("plain")).StringValue(), "plain");
    EXPECT_EQ(RemoteConfigValue(json(12)).StringValue(), "12");
    EXPECT_EQ(RemoteConfigValue(json(nullptr)).StringValue(), "");
    EXPECT_EQ(RemoteConfigValue(json({{"a", 1}})).StringValue(), "{\"a\":1}");

    // Both 0.25 and 0.5 are exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(RemoteConfigValue(json(0.25)).DoubleValue(), 0.25);
    EXPECT_EQ(RemoteConfigValue(json("0.5")).DoubleValue(), 0.5);
    EXPECT_EQ(RemoteConfigValue(json(3)).DoubleValue(), 3.0);
    // Common number parsers accept this word as not-a-number; here it is refused like other text.
    EXPECT_EQ(RemoteConfigValue(json("nan")).DoubleValue(), std::nullopt);
    EXPECT_EQ(RemoteConfigValue(json("x")).DoubleValue(), std::nullopt);
}

}  // namespace
}  // namespace orvia
