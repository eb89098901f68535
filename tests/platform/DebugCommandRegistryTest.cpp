/*
 * Drives the command registry through whole typed lines and checks three things: which callbacks
 * ran, what status and message came back, and which commands remain. The fixture registers four
 * commands whose callbacks write into its own counters, so a test executes a line and then reads
 * those counters to see the effect. Later tests change the set by replacing, removing and refusing
 * commands, including from inside a running action. The last one checks tab completion, which
 * works on the same set of names but runs nothing.
 */
#include "platform/DebugCommandRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvia {
namespace {

// The callbacks capture this and record into the members below, so a line that should not run can
// be proved harmless by counters that stay at zero. GoogleTest builds a new fixture for each test,
// so registrations made in one test do not leak into another.
class DebugCommandRegistryTest : public ::testing::Test {
protected:
    DebugCommandRegistryTest() {
        registry.Register("LevelEnd", "Complete the level", [this] { ++levelEnds; });
        registry.Register("MarkItems", "Set not founded items highlighted", [this](bool on) { marked.push_back(on); });
        registry.Register("Restart", "Restart the application", [] {});
        // The two-parameter command covers mixed types and quoted text. Its reason parameter is a
        // const reference, yet the usage text still shows it as a plain string.
        registry.Register("Give", "Adds hints", [this](int count, const std::string& reason) {
            given += count;
            reasons.push_back(reason);
        });
    }

    DebugCommandRegistry registry;
    int levelEnds = 0;
    std::vector<bool> marked;
    int given = 0;
    std::vector<std::string> reasons;
};

TEST_F(DebugCommandRegistryTest, ALineRunsTheCommandItNamesWithItsArgumentsInAnyCase) {
    EXPECT_TRUE(registry.Execute("LevelEnd").HasRun());
    EXPECT_TRUE(registry.Execute("  markitems   true ").HasRun());
    EXPECT_TRUE(registry.Execute("MARKITEMS off").HasRun());
    EXPECT_TRUE(registry.Execute("Give 3 \"for the tutorial\"").HasRun());
    EXPECT_TRUE(registry.Execute("Give -1 \"say \\\"no\\\" \\\\ twice\"").HasRun());
    EXPECT_TRUE(registry.Execute("Give 2 \"\"").HasRun());

    EXPECT_EQ(levelEnds, 1);
    EXPECT_EQ(marked, (std::vector{true, false}));
    // The three Give lines add 3, -1 and 2, which makes 4.
    EXPECT_EQ(given, 4);
    EXPECT_EQ(reasons, (std::vector<std::string>{"for the tutorial", "say \"no\" \\ twice", ""}));
}

TEST_F(DebugCommandRegistryTest, LinesThatCannotRunSayWhyAndRunNothing) {
    struct Case {
        std::string line;
        DebugCommandStatus status;
        std::string message;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"", DebugCommandStatus::Empty, ""},
        {"   ", DebugCommandStatus::Empty, ""},
        {"Jump", DebugCommandStatus::UnknownCommand, "Unknown command \"Jump\"; type help for the list"},
        {"MarkItems", DebugCommandStatus::BadArguments, "MarkItems takes 1 argument (bool), got 0"},
        {"MarkItems true false", DebugCommandStatus::BadArguments, "MarkItems takes 1 argument (bool), got 2"},
        {"MarkItems maybe", DebugCommandStatus::BadArguments, "MarkItems: argument 1: \"maybe\" is not a bool"},
        {"LevelEnd now", DebugCommandStatus::BadArguments, "LevelEnd takes no arguments, got 1"},
        {"Give 3", DebugCommandStatus::BadArguments, "Give takes 2 arguments (int, string), got 1"},
        {"Give many x", DebugCommandStatus::BadArguments, "Give: argument 1: \"many\" is not a whole number"},
        {"Give 3 \"unclosed", DebugCommandStatus::BadArguments, "A quote is not closed"},
        {"help Jump", DebugCommandStatus::UnknownCommand, "Unknown command \"Jump\""},
        {"help Give LevelEnd", DebugCommandStatus::BadArguments, "help takes at most one command name"},
    };
    // The message is matched as a substring, and an empty string is found in any text. The two
    // blank-line rows therefore check only the status.
    for (const Case& c : cases) {
        const DebugCommandResult result = registry.Execute(c.line);
        EXPECT_EQ(result.Status, c.status) << c.line;
        EXPECT_NE(result.Message.find(c.message), std::string::npos) << c.line << ": " << result.Message;
    }
    EXPECT_EQ(levelEnds, 0);
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(given, 0);
}

TEST_F(DebugCommandRegistryTest, HelpListsEveryCommandSortedWithItsArgumentsAndDescription) {
    const DebugCommandResult help = registry.Execute("help");
    ASSERT_TRUE(help.HasRun());
    // The built-in help line comes first, outside the sorting, and the registered names follow in
    // alphabetical order. There is no newline after the last entry, because the whole text is
    // compared.
    EXPECT_EQ(help.Message,
              "Commands:\n"
              "  help [command] - lists the commands, or describes one\n"
              "  Give <int> <string> - Adds hints\n"
              "  LevelEnd - Complete the level\n"
              "  MarkItems <bool> - Set not founded items highlighted\n"
              "  Restart - Restart the application");
    EXPECT_EQ(registry.Execute("HELP markitems").Message, "MarkItems <bool> - Set not founded items highlighted");

    registry.Unregister("markitems");
    EXPECT_EQ(registry.Execute("help").Message.find("MarkItems"), std::string::npos);
}

TEST_F(DebugCommandRegistryTest, RegisteringAgainReplacesAndUnregisteredCommandsAreUnknown) {
    int replaced = 0;
    // The name differs from the fixture's LevelEnd only in case, so this must overwrite that entry
    // rather than add a fifth. The old callback must not run either, which is why levelEnds stays
    // 0.
    EXPECT_TRUE(registry.Register("levelend", "Finish", [&replaced] { ++replaced; }));
    EXPECT_TRUE(registry.Execute("LevelEnd").HasRun());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(levelEnds, 0);
    // Four is the fixture's own count: help is answered by Execute but is not part of Commands().
    ASSERT_EQ(registry.Commands().size(), 4u);

    EXPECT_TRUE(registry.Unregister("LEVELEND"));
    EXPECT_FALSE(registry.Unregister("LevelEnd"));
    EXPECT_EQ(registry.Find("LevelEnd"), nullptr);
    EXPECT_EQ(registry.Execute("LevelEnd").Status, DebugCommandStatus::UnknownCommand);
}

TEST_F(DebugCommandRegistryTest, NamesThatCouldNotBeTypedAreRefused) {
    // A name that is empty or holds a space, tab or quote could not be matched as one word of a
    // line. The name help is reserved in any case.
    for (const std::string name : {"", "two words", "tab\there", "quo\"te", "help", "Help"}) {
        EXPECT_FALSE(registry.Register(name, "", [] {})) << name;
    }
    // A command built by hand with a valid name but no action is refused too, so the count below
    // is still four.
    DebugCommand withoutAction;
    withoutAction.Name = "Nothing";
    EXPECT_FALSE(registry.Register(withoutAction));
    EXPECT_EQ(registry.Commands().size(), 4u);
}

TEST_F(DebugCommandRegistryTest, AFailingActionIsReportedAndACommandMayRemoveItselfWhileRunning) {
    registry.Register("Broken", "", [] { throw std::runtime_error("no level open"); });
    const DebugCommandResult failed = registry.Execute("Broken");
    EXPECT_EQ(failed.Status, DebugCommandStatus::Failed);
    EXPECT_EQ(failed.Message, "Broken failed: no level open");

    int runs = 0;
    // The action goes on using its captured this after it has unregistered itself, and then adds
    // another command. Execute must therefore keep the running callable alive until it returns,
    // even though its entry has gone and the set has changed.
    registry.Register("Once", "", [this, &runs] {
        ++runs;
        registry.Unregister("Once");
        registry.Register("After", "", [] {});
    });
    EXPECT_TRUE(registry.Execute("Once").HasRun());
    EXPECT_EQ(registry.Execute("Once").Status, DebugCommandStatus::UnknownCommand);
    EXPECT_EQ(runs, 1);
    EXPECT_NE(registry.Find("After"), nullptr);
}

TEST_F(DebugCommandRegistryTest, CompletionFillsInTheCommandNameAsFarAsTheCandidatesAgree) {
    registry.Register("MarkAll", "", [] {});
    struct Case {
        std::string typed;
        std::string line;
        std::vector<std::string> candidates;
    };
    // A single match is completed in its registered spelling plus a space, ready for arguments,
    // and lists no candidates. Several matches extend the text only to their shared prefix, so
    // mark becomes Mark. Leading spaces are kept, help takes part although it is not registered,
    // and once an argument has begun the line stays as typed.
    const std::vector<Case> cases = {
        {"Lev", "LevelEnd ", {}},
        {"lev", "LevelEnd ", {}},
        {"  res", "  Restart ", {}},
        {"h", "help ", {}},
        {"mark", "Mark", {"MarkAll", "MarkItems"}},
        {"Mark", "Mark", {"MarkAll", "MarkItems"}},
        {"", "", {"Give", "help", "LevelEnd", "MarkAll", "MarkItems", "Restart"}},
        {"Jump", "Jump", {}},
        {"MarkItems tr", "MarkItems tr", {}},
    };
    for (const Case& c : cases) {
        const DebugCompletion completion = registry.CompleteLine(c.typed);
        EXPECT_EQ(completion.Line, c.line) << '"' << c.typed << '"';
        EXPECT_EQ(completion.Candidates, c.candidates) << '"' << c.typed << '"';
    }
}

}  // namespace
}  // namespace orvia
