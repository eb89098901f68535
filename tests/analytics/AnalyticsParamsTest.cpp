/*
 * Checks the ordered parameter set that events carry: adding, replacing, removing and finding by
 * key, and turning values into text. The first test walks one set through these changes and
 * compares key order after them; the second runs a table of values through the formatter.
 */
#include "analytics/AnalyticsParams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::AnalyticsParams;
using AnalyticsCore::AnalyticsValue;
using AnalyticsCore::DuplicateParamError;

// Lists the keys in iteration order, which makes the set's order something a test can compare.
std::vector<std::string> Keys(const AnalyticsParams& params) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : params) {
        keys.push_back(key);
    }
    return keys;
}

TEST(AnalyticsParamsTest, KeysKeepTheirOrderAndARepeatedAddIsRefused) {
    AnalyticsParams params;
    params.Add("level", 3);
    params.Add("levelId", std::string("cats"));
    // A refused Add must leave the first value alone, hence the check for 3 below.
    EXPECT_THROW(params.Add("level", 4), DuplicateParamError);
    EXPECT_EQ(*params.Find("level"), AnalyticsValue(3));

    params.Set("level", 5);  // replaced where it stands
    // Set on an absent key appends it at the end.
    params.Set("step", 1);
    EXPECT_EQ(Keys(params), (std::vector<std::string>{"level", "levelId", "step"}));
    EXPECT_EQ(*params.Find("level"), AnalyticsValue(5));

    EXPECT_TRUE(params.Remove("levelId"));
    EXPECT_FALSE(params.Remove("levelId"));
    EXPECT_EQ(Keys(params), (std::vector<std::string>{"level", "step"}));
    EXPECT_EQ(params.Find("levelId"), nullptr);

    // The list constructor refuses duplicates too. The extra parentheses stop the macro from
    // splitting its argument at the commas inside the braces.
    EXPECT_THROW((AnalyticsParams{{"a", 1}, {"a", 2}}), DuplicateParamError);
    params.Clear();
    EXPECT_TRUE(params.IsEmpty());
}

TEST(AnalyticsParamsTest, ValuesPrintTheWayTheServicesShowThem) {
    struct Case {
        AnalyticsValue value;
        const char* text;
    };
    // The largest 64-bit integer would end in 808 if it passed through a double. Whole doubles
    // print without a decimal part, booleans are capitalised and an empty value gives empty text.
    const Case cases[] = {
        {std::string("cats"), "cats"},
        {std::int32_t{-7}, "-7"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {0.1, "0.1"},
        {2.0, "2"},
        {true, "True"},
        {false, "False"},
        {AnalyticsValue{}, ""},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(AnalyticsParams::FormatValue(entry.value), entry.text);
    }
    // A text literal is text, not a bool.
    EXPECT_EQ(AnalyticsValue("cats"), AnalyticsValue(std::string("cats")));
}

}  // namespace
}  // namespace orvia
