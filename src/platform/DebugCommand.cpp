/*
 * Turns the words typed after a command name into typed values, and describes the expected types
 * for usage text. ParseArgument switches on the declared type and returns either a value whose
 * variant alternative matches it or a message quoting the text. Numbers must use up the whole
 * text, so trailing characters make the argument fail instead of being dropped. It keeps no state
 * between calls.
 */
#include "platform/DebugCommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace orvia {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// from_chars takes no plus sign, but people type one.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5", while "+-5" and "++5" keep their plus and are then rejected; stripping it
    // from "+-5" would let it pass as -5. A lone "+" also stays and fails.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

DebugArgumentParse Failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::string DebugCommand::Usage() const {
    std::string usage = Name;
    for (DebugArgumentType type : Arguments) {
        usage += fmt::format(" <{}>", TypeName(type));
    }
    return usage;
}

std::string_view DebugCommand::TypeName(DebugArgumentType type) {
    switch (type) {
        case DebugArgumentType::Int: return "int";
        case DebugArgumentType::Float: return "float";
        case DebugArgumentType::Bool: return "bool";
        case DebugArgumentType::String: return "string";
    }
    return "?";
}

DebugArgumentParse DebugCommand::ParseArgument(DebugArgumentType type, std::string_view text) {
    switch (type) {
        case DebugArgumentType::Int: {
            const std::string_view digits = WithoutPlus(text);
            int value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Tested before the general error so that 99999999999, which is well formed but too
            // big, gets its own message.
            if (error == std::errc::result_out_of_range) {
                return Failure(fmt::format("\"{}\" is out of the range of an int", text));
            }
            // from_chars stops at the first character it can't use: "12abc" gives 12 without an
            // error, and only the end pointer shows the leftover. Empty text fails through the
            // error code.
            if (error != std::errc{} || end != digits.data() + digits.size()) {
                return Failure(fmt::format("\"{}\" is not a whole number", text));
            }
            return {value, {}};
        }
        case DebugArgumentType::Float: {
            const std::string_view digits = WithoutPlus(text);
            float value = 0.0f;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error == std::errc::result_out_of_range) {
                return Failure(fmt::format("\"{}\" is out of the range of a float", text));
            }
            // from_chars also reads "inf" and "nan"; no command wants those.
            if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) {
                return Failure(fmt::format("\"{}\" is not a number", text));
            }
            return {value, {}};
        }
        case DebugArgumentType::Bool: {
            static constexpr std::array<std::string_view, 4> Yes{"true", "1", "on", "yes"};
            static constexpr std::array<std::string_view, 4> No{"false", "0", "off", "no"};
            // The whole word has to match, so "ON" is accepted but "o" or an empty text is not.
            const auto matches = [text](std::string_view word) { return EqualsIgnoringCase(text, word); };
            if (std::any_of(Yes.begin(), Yes.end(), matches)) {
                return {true, {}};
            }
            if (std::any_of(No.begin(), No.end(), matches)) {
                return {false, {}};
            }
            return Failure(fmt::format("\"{}\" is not a bool (true/false, 1/0, on/off, yes/no)", text));
        }
        case DebugArgumentType::String:
            // Can't fail: even an empty text is a valid string. The explicit copy means the value
            // doesn't depend on the caller's buffer.
            return {std::string(text), {}};
    }
    return Failure("unknown argument type");
}

}  // namespace orvia
