#pragma once

#include "platform/DebugCommand.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia {

enum class DebugCommandStatus {
    Empty,           // nothing but blanks was typed
    Ran,             // the command (or help) ran
    UnknownCommand,  // no command has that name
    BadArguments,    // wrong number of arguments, one that does not parse, or broken quoting
    Failed,          // the command's action threw
};

// What running one command line gave. Message is what the console shows: help's text, or why
// the line did not run.
struct DebugCommandResult {
    DebugCommandStatus Status = DebugCommandStatus::Empty;
    std::string Message;

    bool HasRun() const { return Status == DebugCommandStatus::Ran; }
};

// Completing the command name being typed: the line with the name completed as far as the
// candidates agree, and the candidates when more than one is left.
struct DebugCompletion {
    std::string Line;
    std::vector<std::string> Candidates;
};

// The commands of the debug console, and the reading of a typed line: the first word names the
// command (any case), the rest are its arguments, separated by blanks; double quotes keep blanks
// inside one argument ("a b"), and inside quotes \" and \\ stand for a quote and a backslash.
// "help" is built in: it lists every command with its arguments and description, or describes
// the one it is given. The registry knows nothing of the screen; DebugConsole shows it.
//
// Owned by DebugConsole (one per process); tests make their own. Main thread only. A command's
// action may register and unregister commands, its own included.
class DebugCommandRegistry {
public:
    static constexpr std::string_view HelpCommand = "help";

    // Adds the command, replacing one of the same name (in any case). False, and nothing added,
    // for an empty name, one with blanks or quotes, the name "help", or a command without action.
    bool Register(DebugCommand command);
    template <typename F>
    bool Register(std::string name, std::string description, F action) {
        return Register(DebugCommand::Make(std::move(name), std::move(description), std::move(action)));
    }
    // False when there was no such command.
    bool Unregister(std::string_view name);
    void Clear();

    const DebugCommand* Find(std::string_view name) const;
    // Sorted by name, ignoring case.
    const std::vector<DebugCommand>& Commands() const { return _commands; }

    // Parses the line and runs the command it names. An action that throws gives Failed with
    // the exception's message; nothing escapes.
    DebugCommandResult Execute(std::string_view line) const;

    // Help's text, one line per command.
    std::vector<std::string> HelpLines() const;
    // The names (help included) that start with `prefix`, ignoring case, sorted.
    std::vector<std::string> Complete(std::string_view prefix) const;
    // Completes the first word of what is typed; a line already past its first word is kept.
    // A single candidate is completed and followed by a blank.
    DebugCompletion CompleteLine(std::string_view typed) const;

    // The line's words; nullopt with `error` set when a quote is not closed.
    static std::optional<std::vector<std::string>> Tokenize(std::string_view line, std::string& error);

private:
    std::vector<DebugCommand> _commands;
};

}  // namespace orvia
