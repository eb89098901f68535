/*
 * Checks the two halves of a single command separately: turning typed text into typed values, and
 * turning a C++ callable into a command. A table feeds ParseArgument one text per row and expects
 * either a value or a refusal with a reason. The remaining tests use Make to deduce argument types
 * from lambdas and a free function, then call the resulting action directly with ready-made
 * values. No registry is involved, so splitting a line into words plays no part here.
 */
#include "platform/DebugCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

struct ParseCase {
    DebugArgumentType type;
    std::string text;
    std::optional<DebugArgument> expected;  // nullopt: the text must be refused
};

// Names the row in failure output, since all the rows share one test body.
std::string Describe(const ParseCase& c) {
    return std::string(DebugCommand::TypeName(c.type)) + " \"" + c.text + "\"";
}

TEST(DebugCommandTest, ArgumentsParseByTypeAndBadOnesAreRefusedWithAReason) {
    // Each type has rows on both sides of its limits. For Int, 2147483647 is the largest 32-bit
    // value and one more is refused instead of wrapping. A leading plus is accepted, but only
    // before a digit, so +-1 fails. Float wants a finite number written with a dot, which rules
    // out nan, inf, 1,5 and 1e999. An empty text is a valid String but not a valid Int or Bool.
    const std::vector<ParseCase> cases = {
        {DebugArgumentType::Int, "42", 42},
        {DebugArgumentType::Int, "-7", -7},
        {DebugArgumentType::Int, "+3", 3},
        {DebugArgumentType::Int, "0", 0},
        {DebugArgumentType::Int, "2147483647", 2147483647},
        {DebugArgumentType::Int, "2147483648", std::nullopt},
        {DebugArgumentType::Int, "3.5", std::nullopt},
        {DebugArgumentType::Int, "12abc", std::nullopt},
        {DebugArgumentType::Int, "0x10", std::nullopt},
        {DebugArgumentType::Int, "", std::nullopt},
        {DebugArgumentType::Int, "+", std::nullopt},
        {DebugArgumentType::Int, "+-1", std::nullopt},
        {DebugArgumentType::Float, "1.5", 1.5f},
        {DebugArgumentType::Float, "-0.25", -0.25f},
        {DebugArgumentType::Float, "2", 2.0f},
        {DebugArgumentType::Float, "+2.5", 2.5f},
        {DebugArgumentType::Float, "1e3", 1000.0f},
        {DebugArgumentType::Float, ".5", 0.5f},
        {DebugArgumentType::Float, "1,5", std::nullopt},
        {DebugArgumentType::Float, "1.5.2", std::nullopt},
        {DebugArgumentType::Float, "abc", std::nullopt},
        {DebugArgumentType::Float, "nan", std::nullopt},
        {DebugArgumentType::Float, "inf", std::nullopt},
        {DebugArgumentType::Float, "1e999", std::nullopt},
        {DebugArgumentType::Bool, "true", true},
        {DebugArgumentType::Bool, "FALSE", false},
        {DebugArgumentType::Bool, "1", true},
        {DebugArgumentType::Bool, "0", false},
        {DebugArgumentType::Bool, "On", true},
        {DebugArgumentType::Bool, "off", false},
        {DebugArgumentType::Bool, "yes", true},
        {DebugArgumentType::Bool, "no", false},
        {DebugArgumentType::Bool, "2", std::nullopt},
        {DebugArgumentType::Bool, "tru", std::nullopt},
        {DebugArgumentType::Bool, "", std::nullopt},
        {DebugArgumentType::String, "Forest", std::string("Forest")},
        {DebugArgumentType::String, "two words", std::string("two words")},
        {DebugArgumentType::String, "", std::string()},
    };
    for (const ParseCase& c : cases) {
        const DebugArgumentParse parsed = DebugCommand::ParseArgument(c.type, c.text);
        if (c.expected) {
            // This has to be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(parsed.Value.has_value()) << Describe(c) << ": " << parsed.Error;
            EXPECT_EQ(*parsed.Value, *c.expected) << Describe(c);
            EXPECT_TRUE(parsed.Error.empty()) << Describe(c);
        } else {
            EXPECT_FALSE(parsed.Value.has_value()) << Describe(c);
            // The reason names what was typed, so the player sees which argument was wrong.
            EXPECT_NE(parsed.Error.find('"' + c.text + '"'), std::string::npos) << Describe(c) << ": " << parsed.Error;
        }
    }
}

// Exists only for its signature; Make receives its address and the body is not called.
void FreeCommand(int, const std::string&) {}

TEST(DebugCommandTest, MakeTakesTheArgumentTypesFromTheCallable) {
    EXPECT_TRUE(DebugCommand::Make("LevelEnd", "Complete the level", [] {}).Arguments.empty());
    EXPECT_EQ(DebugCommand::Make("MarkItems", "", [](bool) {}).Arguments, std::vector{DebugArgumentType::Bool});
    // The string parameter is taken by value here and by const reference below, and both must map
    // to the String type.
    EXPECT_EQ(DebugCommand::Make("Mixed", "", [](int, float, bool, std::string) {}).Arguments,
              (std::vector{DebugArgumentType::Int, DebugArgumentType::Float, DebugArgumentType::Bool,
                           DebugArgumentType::String}));
    EXPECT_EQ(DebugCommand::Make("Free", "", &FreeCommand).Arguments,
              (std::vector{DebugArgumentType::Int, DebugArgumentType::String}));
    // A mutable lambda has a non-const call operator, which deduction must also accept. The lambda
    // holds its own copy of calls and is not run here.
    int calls = 0;
    EXPECT_EQ(DebugCommand::Make("Mutable", "", [calls](const std::string&) mutable { ++calls; }).Arguments,
              std::vector{DebugArgumentType::String});
}

TEST(DebugCommandTest, TheActionGetsEachValueAsItsParameterType) {
    int count = 0;
    float speed = 0.0f;
    bool on = false;
    std::string name;
    DebugCommand command = DebugCommand::Make("Set", "", [&](int c, float s, bool o, const std::string& n) {
        count = c;
        speed = s;
        on = o;
        name = n;
    });
    // The values stand in the order of the callable's parameters. They go straight to Action,
    // without the parsing and count checks that a typed line would get.
    const std::vector<DebugArgument> values{3, 0.5f, true, std::string("Forest")};
    command.Action(values);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(speed, 0.5f);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "Forest");
    // Usage is built from the deduced types, so a const std::string& shows up as string.
    EXPECT_EQ(command.Usage(), "Set <int> <float> <bool> <string>");
}

}  // namespace
}  // namespace orvia
