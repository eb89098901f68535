// Every screen and popup of a visit, opened by the real game binary (headless), switched from
// English to German with the debug console while it shows: every text on it that is a sentence of
// the text table (plain, or formatted with numbers) reads in German at once, in place.

#include "e2e/ScriptedGame.h"
#include "localization/Keys.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

using Localization::Texts;

// The tour: each screen or popup, reached from the previous stop.
struct Stop {
    // Also names the stop's two dump files, so it has to be unique within the tour.
    const char* name;
    // Must end in a newline, because the dump command is appended straight after it.
    const char* script;
};

// The stops run in one game process as one script, so their order is fixed: each script starts
// from what the one before left open. The gallery stop, for example, first sends two escapes, one
// for each of the two taps that opened settings and more games.
const std::vector<Stop>& Tour() {
    static const std::vector<Stop> stops = {
        {"consent welcome", "wait-until PopupManager/GDPRPopup/Frame/Welcome 30\nwait 1\n"},
        {"consent personalisation",
         "tap-node PopupManager/GDPRPopup/Frame/Welcome/Buttons/Primary\n"
         "wait-until PopupManager/GDPRPopup/Frame/Personalize 20\nwait 1\n"},
        {"consent advertising",
         "tap-link PopupManager/GDPRPopup/Frame/Personalize/Options options\n"
         "wait-until PopupManager/GDPRPopup/Frame/Advertising 20\nwait 1.2\n"},
        {"main",
         "tap-node PopupManager/GDPRPopup/Frame/Advertising/Buttons/Primary\nwait-until Canvas/Categories 20\nwait 3\n"},
        {"settings", "tap-node Canvas/Header/Settings\nwait 1.5\n"},
        {"more games", "tap-node PopupManager/SettingsPopup/Frame/Content/Games/MoreGames\nwait 1.5\n"},
        {"gallery", "key escape\nwait 1\nkey escape\nwait 1\ntap-node Canvas/Header/SavedGames\nwait 1.5\n"},
        {"exit", "key escape\nwait 1\nkey escape\nwait 1.5\n"},
        {"level",
         "key escape\nwait 1\ntap-node Canvas/Levels/Grid/Content/LevelButton\n"
         "wait-until Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items 30\nwait 2\n"},
        {"level info",
         "tap-node Canvas/LevelScreen/TopBar/Back\nwait-until Canvas/Categories 20\nwait 2\n"
         "tap-node Canvas/Levels/Grid/Content/LevelButton\nwait 1.5\n"},
        {"level end",
         "tap-node PopupManager/LevelInfoPopup/Frame/Buttons/Primary\n"
         "wait-until Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items 30\nwait 2\n"
         "console LevelEnd\nwait 5\n"},
    };
    return stops;
}

// A text as the tree dump writes it.
std::string Escaped(const std::string& text) {
    // The table's text is escaped instead of the dump's being unescaped, so both sides compare in
    // the dump's form. Going character by character keeps an added backslash from being escaped
    // again: a line break becomes a backslash and an n.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// What a dumped English text of the table reads in German: the plain sentences, and the ones
// with placeholders as patterns whose numbers carry over.
class Translations {
public:
    Translations() {
        for (const std::string_view key : Localization::Keys::All()) {
            const std::string english = Escaped(Texts::Get(key, SystemLanguage::English));
            const std::string german = Escaped(Texts::Get(key, SystemLanguage::German));
            // A sentence that reads the same in both languages can't show whether the switch
            // happened, so it is left out of the lookup.
            if (english.empty() || english == german) {
                continue;
            }
            if (english.find("{0}") == std::string::npos) {
                // Two keys may share an English text and differ in German. The set keeps both
                // forms, and the test accepts either one.
                _plain[english].insert(german);
                continue;
            }
            // "Objects found: {0}" matches "Objects found: 3 / 10"; the German then has "3 / 10".
            std::string pattern;
            // Characters with a meaning in a regex get a backslash, so a full stop or question
            // mark matches only itself. The placeholder is escaped along with the rest and becomes
            // \{0\}, which is the form the replacement below looks for.
            for (const char c : english) {
                pattern += std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos ? std::string("\\") + c
                                                                                     : std::string(1, c);
            }
            // The anchors make the whole text match, not a part of it, and (.+) needs at least one
            // character where the number goes.
            _formatted.push_back({std::regex("^" + std::regex_replace(pattern, std::regex(R"(\\\{0\\\})"), "(.+)") + "$"),
                                  german});
        }
    }

    // The German forms of `english`; none when it is no sentence of the table.
    std::set<std::string> German(const std::string& english) const {
        // An exact sentence wins over the patterns, so a broad pattern can't add further accepted
        // forms to it.
        if (const auto it = _plain.find(english); it != _plain.end()) {
            return it->second;
        }
        std::set<std::string> forms;
        // More than one pattern can fit the same text, so the loop goes on after a match and
        // collects the German form of each.
        for (const auto& [pattern, german] : _formatted) {
            std::smatch match;
            if (std::regex_match(english, match, pattern)) {
                // The captured part goes in as it was shown: "3 / 10" taken from the English text
                // replaces {0} in the German one.
                forms.insert(std::regex_replace(german, std::regex(R"(\{0\})"), match[1].str()));
            }
        }
        return forms;
    }

private:
    // Keys and values are both in escaped form, ready to compare with dumped text.
    std::map<std::string, std::set<std::string>> _plain;
    std::vector<std::pair<std::regex, std::string>> _formatted;
};

TEST(LanguageEndToEndTest, EveryScreenAndPopupReadsInTheNewLanguageAsSoonAsItIsChosen) {
    ScriptedGame game;
    // The whole tour is gathered into one script and played once; the dumps are compared only
    // after the game has quit.
    std::string script;
    std::vector<std::tuple<std::string, std::filesystem::path, std::filesystem::path>> dumps;
    for (const Stop& stop : Tour()) {
        const std::filesystem::path english = game.File(std::string(stop.name) + " en.txt");
        const std::filesystem::path german = game.File(std::string(stop.name) + " de.txt");
        script += stop.script;
        // The path is quoted because stop names, and so file names, contain spaces.
        script += "dump-tree \"" + english.string() + "\"\n";
        script += "console Language German\nwait 0.1\n";
        script += "dump-tree \"" + german.string() + "\"\n";
        // Back to English, so that the next stop's first dump is in English again.
        script += "console Language English\nwait 0.1\n";
        dumps.emplace_back(stop.name, english, german);
    }
    script += "quit\n";
    ASSERT_EQ(game.Play("languages", script), 0) << game.Log();

    const Translations translations;
    for (const auto& [stop, englishFile, germanFile] : dumps) {
        SCOPED_TRACE(stop);
        const std::vector<DumpedNode> english = ScriptedGame::ReadDump(englishFile);
        std::map<std::string, std::string> german;
        for (const DumpedNode& node : ScriptedGame::ReadDump(germanFile)) {
            // Hidden nodes are left out, so a text that disappears with the switch counts as gone
            // below.
            if (node.isActive && node.text) {
                german[node.scriptPath] = *node.text;
            }
        }
        int translated = 0;
        for (const DumpedNode& node : english) {
            if (!node.isActive || !node.text) {
                continue;
            }
            const std::set<std::string> forms = translations.German(*node.text);
            // No German form means the text is not from the table or reads the same in both
            // languages, so there is nothing to compare.
            if (forms.empty()) {
                continue;
            }
            ++translated;
            // This has to stop the test, since the at() below throws for a path that isn't in the
            // map.
            ASSERT_TRUE(german.contains(node.scriptPath)) << node.scriptPath << " is gone after the switch";
            EXPECT_TRUE(forms.contains(german.at(node.scriptPath)))
                << node.scriptPath << " still reads \"" << german.at(node.scriptPath) << "\" after the switch";
        }
        // Without this count a stop whose dump was empty or held no known sentence would pass with
        // nothing compared.
        EXPECT_GT(translated, 0) << "the stop shows no text of the table";
    }
}

}  // namespace
}  // namespace orvia::test
