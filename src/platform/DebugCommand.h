#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvia {

// The kinds of argument a debug command takes.
enum class DebugArgumentType { Int, Float, Bool, String };

// One parsed argument; the alternative matches the command's DebugArgumentType.
using DebugArgument = std::variant<int, float, bool, std::string>;

// What parsing one argument gave: the value, or why the text is not one.
struct DebugArgumentParse {
    std::optional<DebugArgument> Value;
    std::string Error;
};

namespace detail {

template <typename T>
struct DebugArgumentTypeOf {
    static constexpr bool IsSupported = false;
};
template <>
struct DebugArgumentTypeOf<int> {
    static constexpr bool IsSupported = true;
    static constexpr DebugArgumentType Type = DebugArgumentType::Int;
};
template <>
struct DebugArgumentTypeOf<float> {
    static constexpr bool IsSupported = true;
    static constexpr DebugArgumentType Type = DebugArgumentType::Float;
};
template <>
struct DebugArgumentTypeOf<bool> {
    static constexpr bool IsSupported = true;
    static constexpr DebugArgumentType Type = DebugArgumentType::Bool;
};
template <>
struct DebugArgumentTypeOf<std::string> {
    static constexpr bool IsSupported = true;
    static constexpr DebugArgumentType Type = DebugArgumentType::String;
};

// The parameter list of a lambda, a functor with one call operator, or a function.
template <typename F>
struct CallableParameters : CallableParameters<decltype(&F::operator())> {};
template <typename R, typename... A>
struct CallableParameters<R (*)(A...)> {
    using Types = std::tuple<std::decay_t<A>...>;
};
template <typename R, typename... A>
struct CallableParameters<R(A...)> : CallableParameters<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableParameters<R (C::*)(A...)> : CallableParameters<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableParameters<R (C::*)(A...) const> : CallableParameters<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableParameters<R (C::*)(A...) noexcept> : CallableParameters<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableParameters<R (C::*)(A...) const noexcept> : CallableParameters<R (*)(A...)> {};

}  // namespace detail

// A command of the in-game debug console: its name (what the player types, matched without
// regard to case), a one-line description for "help", the types of its arguments and the action
// that runs with them once they all parsed. Make builds one from any callable whose parameters
// are int, float, bool or std::string (by value or const reference), so that
//   DebugCommand::Make("MarkItems", "Set not founded items highlighted", [](bool on) { ... })
// takes exactly one bool. A plain value; main thread only once registered.
class DebugCommand {
public:
    std::string Name;
    std::string Description;
    std::vector<DebugArgumentType> Arguments;
    // Called with one value per entry of Arguments, each of its declared type.
    std::function<void(std::span<const DebugArgument>)> Action;

    template <typename F>
    static DebugCommand Make(std::string name, std::string description, F action) {
        using Parameters = typename detail::CallableParameters<std::remove_cvref_t<F>>::Types;
        return MakeFor<Parameters>(std::move(name), std::move(description), std::move(action),
                                   std::make_index_sequence<std::tuple_size_v<Parameters>>{});
    }

    // "MarkItems <bool>".
    std::string Usage() const;

    // The argument's type as "help" shows it: "int", "float", "bool", "string".
    static std::string_view TypeName(DebugArgumentType type);
    // Parses one argument. Ints are whole decimal numbers in int's range (an optional sign);
    // floats are finite decimal numbers ("1.5", "-2", "1e3", ".5"); bools are true/false, 1/0,
    // on/off or yes/no in any case; a string is the text as it is.
    static DebugArgumentParse ParseArgument(DebugArgumentType type, std::string_view text);

private:
    template <typename Parameters, typename F, std::size_t... I>
    static DebugCommand MakeFor(std::string name, std::string description, F action, std::index_sequence<I...>) {
        static_assert((detail::DebugArgumentTypeOf<std::tuple_element_t<I, Parameters>>::IsSupported && ...),
                      "debug commands take int, float, bool and std::string arguments");
        DebugCommand command;
        command.Name = std::move(name);
        command.Description = std::move(description);
        command.Arguments = {detail::DebugArgumentTypeOf<std::tuple_element_t<I, Parameters>>::Type...};
        command.Action = [action = std::move(action)]([[maybe_unused]] std::span<const DebugArgument> values) mutable {
            action(std::get<std::tuple_element_t<I, Parameters>>(values[I])...);
        };
        return command;
    }
};

}  // namespace orvia
