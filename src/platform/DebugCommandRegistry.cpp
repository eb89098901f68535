/*
 * Keeps the debug commands sorted by name without regard to case, and runs typed lines against
 * them. Execute splits the line with Tokenize, answers the built-in help itself, and otherwise
 * finds the command, checks the argument count, parses each argument and only then calls the
 * action. Every outcome, exceptions from the action included, comes back as a status with a text.
 * Completion works on the same names, with help added, since help is not stored as a command.
 */
#include "platform/DebugCommandRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>

namespace orvia {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The size test keeps longer prefixes out; an empty prefix matches every text.
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string ArgumentList(const DebugCommand& command) {
    std::string list;
    for (DebugArgumentType type : command.Arguments) {
        // The separator goes in front of each entry but the first, giving "int, bool" with no
        // trailing comma.
        list += list.empty() ? "" : ", ";
        list += DebugCommand::TypeName(type);
    }
    return list;
}

std::string HelpLine(const DebugCommand& command) {
    return fmt::format("{} - {}", command.Usage(), command.Description);
}

const char* HelpDescription = "help [command] - lists the commands, or describes one";

}  // namespace

bool DebugCommandRegistry::Register(DebugCommand command) {
    // Tokenize splits at blanks and strips quotes, so a name holding either couldn't be typed
    // plainly as one word.
    const bool badName = command.Name.empty() || std::any_of(command.Name.begin(), command.Name.end(), [](char c) {
                             return IsBlank(c) || c == '"';
                         });
    // The help name is refused because Execute handles it before looking at the registered
    // commands, so such a command could never run. A refusal leaves an existing command of the
    // same name in place.
    if (badName || EqualsIgnoringCase(command.Name, HelpCommand) || !command.Action) {
        return false;
    }
    // Registering a name again replaces the old command, even if the case differs, so names stay
    // unique and Find has at most one match.
    Unregister(command.Name);
    // Searched after the removal, which would invalidate the iterator, and before the command is
    // moved from, since the search reads its name. Inserting here keeps the list sorted without a
    // full sort.
    const auto place = std::upper_bound(
        _commands.begin(), _commands.end(), command.Name,
        [](const std::string& name, const DebugCommand& other) { return LessIgnoringCase(name, other.Name); });
    _commands.insert(place, std::move(command));
    return true;
}

bool DebugCommandRegistry::Unregister(std::string_view name) {
    return std::erase_if(_commands, [name](const DebugCommand& command) {
               return EqualsIgnoringCase(command.Name, name);
           }) > 0;
}

void DebugCommandRegistry::Clear() { _commands.clear(); }

const DebugCommand* DebugCommandRegistry::Find(std::string_view name) const {
    const auto found = std::find_if(_commands.begin(), _commands.end(),
                                    [name](const DebugCommand& command) { return EqualsIgnoringCase(command.Name, name); });
    // The pointer leads into the vector, so it holds only until a command is registered or
    // removed.
    return found == _commands.end() ? nullptr : &*found;
}

DebugCommandResult DebugCommandRegistry::Execute(std::string_view line) const {
    std::string error;
    const std::optional<std::vector<std::string>> words = Tokenize(line, error);
    if (!words) {
        // Tokenize fails only on an unclosed quote, which is reported before any command is looked
        // up.
        return {DebugCommandStatus::BadArguments, error};
    }
    if (words->empty()) {
        return {DebugCommandStatus::Empty, {}};
    }
    const std::string& name = words->front();
    // With a single word this is an empty span starting at the end of the vector, which is valid.
    // It views the words, so they must outlive it.
    const std::span<const std::string> arguments(words->data() + 1, words->size() - 1);

    if (EqualsIgnoringCase(name, HelpCommand)) {
        if (arguments.empty()) {
            std::string text = "Commands:";
            for (const std::string& helpLine : HelpLines()) {
                text += "\n  " + helpLine;
            }
            return {DebugCommandStatus::Ran, text};
        }
        if (arguments.size() > 1) {
            return {DebugCommandStatus::BadArguments, "help takes at most one command name"};
        }
        // Help has no entry for Find to return, so describing itself needs its own branch.
        if (EqualsIgnoringCase(arguments[0], HelpCommand)) {
            return {DebugCommandStatus::Ran, HelpDescription};
        }
        const DebugCommand* described = Find(arguments[0]);
        if (!described) {
            return {DebugCommandStatus::UnknownCommand, fmt::format("Unknown command \"{}\"", arguments[0])};
        }
        return {DebugCommandStatus::Ran, HelpLine(*described)};
    }

    const DebugCommand* found = Find(name);
    if (!found) {
        return {DebugCommandStatus::UnknownCommand,
                fmt::format("Unknown command \"{}\"; type help for the list", name)};
    }
    // The counts must match before parsing, because the loop below uses one index for both lists
    // and the action reads one value per declared argument.
    if (arguments.size() != found->Arguments.size()) {
        const std::size_t expected = found->Arguments.size();
        return {DebugCommandStatus::BadArguments,
                expected == 0 ? fmt::format("{} takes no arguments, got {}", found->Name, arguments.size())
                              : fmt::format("{} takes {} argument{} ({}), got {}", found->Name, expected,
                                            expected == 1 ? "" : "s", ArgumentList(*found), arguments.size())};
    }
    std::vector<DebugArgument> values;
    values.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        DebugArgumentParse parsed = DebugCommand::ParseArgument(found->Arguments[i], arguments[i]);
        // The first bad argument ends the command before its action has run. Positions are
        // reported from 1, so a failure at index 0 reads "argument 1".
        if (!parsed.Value) {
            return {DebugCommandStatus::BadArguments,
                    fmt::format("{}: argument {}: {}", found->Name, i + 1, parsed.Error)};
        }
        values.push_back(std::move(*parsed.Value));
    }

    // The action may register or unregister commands, this one included: run a copy.
    const std::string commandName = found->Name;
    // The name is copied too, because found may dangle once the action changes the list, and the
    // failure texts below still need it.
    const auto action = found->Action;
    try {
        action(values);
    } catch (const std::exception& e) {
        return {DebugCommandStatus::Failed, fmt::format("{} failed: {}", commandName, e.what())};
    } catch (...) {
        return {DebugCommandStatus::Failed, fmt::format("{} failed", commandName)};
    }
    return {DebugCommandStatus::Ran, {}};
}

std::vector<std::string> DebugCommandRegistry::HelpLines() const {
    std::vector<std::string> lines;
    lines.reserve(_commands.size() + 1);
    lines.emplace_back(HelpDescription);
    for (const DebugCommand& command : _commands) {
        lines.push_back(HelpLine(command));
    }
    return lines;
}

std::vector<std::string> DebugCommandRegistry::Complete(std::string_view prefix) const {
    std::vector<std::string> names;
    // Help takes part like any other name, and an empty prefix lists everything.
    if (StartsWithIgnoringCase(HelpCommand, prefix)) {
        names.emplace_back(HelpCommand);
    }
    for (const DebugCommand& command : _commands) {
        if (StartsWithIgnoringCase(command.Name, prefix)) {
            names.push_back(command.Name);
        }
    }
    // The commands are already in order, but help was put in front of them and has to move to its
    // place.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    return names;
}

DebugCompletion DebugCommandRegistry::CompleteLine(std::string_view typed) const {
    DebugCompletion completion{std::string(typed), {}};
    std::size_t start = 0;
    while (start < typed.size() && IsBlank(typed[start])) {
        ++start;
    }
    const std::string_view word = typed.substr(start);
    // Only the command name is completed. A blank after the word means arguments have begun, and
    // then the line comes back as typed with no candidates.
    if (std::any_of(word.begin(), word.end(), IsBlank) || word.find('"') != std::string_view::npos) {
        return completion;
    }
    std::vector<std::string> names = Complete(word);
    if (names.empty()) {
        return completion;
    }
    if (names.size() == 1) {
        // A single match is final, so a space is added ready for the first argument: "  he"
        // becomes "  help " if nothing else matches. The leading blanks are kept.
        completion.Line = std::string(typed.substr(0, start)) + names.front() + " ";
        return completion;
    }
    // As far as every candidate agrees, in the spelling of the first (so "mark" becomes "Mark").
    std::size_t common = names.front().size();
    // Each name can only shorten the common length. For "MarkAll" and "MarkItems" it starts at 7,
    // the first name leaves it there, and the second stops at "A" against "I", leaving 4 and so
    // "Mark". It can't fall below what was typed, since every candidate starts with that.
    for (const std::string& name : names) {
        std::size_t i = 0;
        while (i < common && i < name.size() && Lower(name[i]) == Lower(names.front()[i])) {
            ++i;
        }
        common = i;
    }
    completion.Line = std::string(typed.substr(0, start)) + names.front().substr(0, common);
    completion.Candidates = std::move(names);
    return completion;
}

std::optional<std::vector<std::string>> DebugCommandRegistry::Tokenize(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            // Inside quotes a backslash escapes only a quote or another backslash; before anything
            // else it is an ordinary character, so "C:\dir" keeps its own. Outside quotes it is
            // never special.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            inQuotes = true;
            // Set at the opening quote, so that "" yields an empty word rather than nothing.
            // Quotes don't end a word either: a"b c"d is the single word ab cd.
            inWord = true;
        } else if (IsBlank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // word is gathered.
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuotes) {
        error = "A quote is not closed";
        return std::nullopt;
    }
    // The last word usually has no blank after it to push it, so it is added here. A blank line
    // leaves the list empty, which Execute reports as Empty.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace orvia
