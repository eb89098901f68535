// The README's scripted-run examples, played as they stand against the demo content: an example
// that stops working fails here, not in the hands of the next reader.
#include "e2e/ScriptedGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace orvia {
namespace {

struct Example {
    std::string file;
    std::string script;
};

// Every script the README writes with `cat > FILE <<'END'` ... `END`.
std::vector<Example> ReadmeScripts() {
    std::ifstream in(std::filesystem::path(ORVIA_TEST_DATA) / ".." / ".." / "README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    std::vector<Example> examples;
    const std::regex block(R"(cat > (\S+) <<'END'\n([\s\S]*?)\nEND\n)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block); it != std::sregex_iterator(); ++it) {
        examples.push_back({(*it)[1], (*it)[2].str() + "\n"});
    }
    return examples;
}

TEST(ReadmeExamplesEndToEndTest, EveryScriptInTheReadmeRunsToItsEnd) {
    const std::vector<Example> examples = ReadmeScripts();
    ASSERT_FALSE(examples.empty()) << "the README shows no script";
    for (const Example& example : examples) {
        SCOPED_TRACE(example.file);
        test::ScriptedGame game;
        // The files it writes go to the test's own folder instead of /tmp.
        const std::string folder = game.File("").string();
        const std::string script = std::regex_replace(example.script, std::regex("/tmp/"), folder);
        EXPECT_EQ(game.Play("readme", script), 0) << game.Log();
        const std::regex shot(R"(shot (\S+))");
        for (auto it = std::sregex_iterator(script.begin(), script.end(), shot);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(std::filesystem::exists((*it)[1].str())) << (*it)[1];
        }
    }
}

}  // namespace
}  // namespace orvia
