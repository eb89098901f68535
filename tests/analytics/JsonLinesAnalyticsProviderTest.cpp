#include "analytics/JsonLinesAnalyticsProvider.h"

#include "analytics/Analytics.h"
#include "analytics/AnalyticsEvents.h"
#include "tasks/Task.h"

#include "analytics/AnalyticsTestSupport.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::Analytics;
using AnalyticsCore::AnalyticsParams;
using AnalyticsCore::AnalyticsValue;
using Json = nlohmann::ordered_json;
using test::TaskTestLoop;
using namespace std::string_literals;

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::istringstream text(testing::ReadText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every line must be one JSON document; a line that is not fails the test where it is read.
std::vector<Json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<Json> documents;
    for (const std::string& line : ReadLines(path)) {
        documents.push_back(Json::parse(line));
    }
    return documents;
}

class JsonLinesAnalyticsProviderTest : public ::testing::Test {
protected:
    // Pumps frames until everything sent so far is on disk.
    void Flush(JsonLinesAnalyticsProvider& provider) {
        Task<> flushed = provider.FlushAsync();
        ASSERT_TRUE(loop.Settle([&] { return flushed.IsCompleted(); }));
    }

    testing::AnalyticsReset reset;
    TaskTestLoop loop;
    testing::TempFolder folder;
    std::filesystem::path path = folder / "Data" / "analytics.jsonl";
};

TEST_F(JsonLinesAnalyticsProviderTest, EachEventIsOneLineWithItsTimeNameAndTypedParameters) {
    JsonLinesAnalyticsProvider provider(path);
    provider.SendCustomEvent("levelstarted", {{"level", 3}, {"levelId", std::string("cats")}});
    loop.RunFor(std::chrono::milliseconds(1500));
    provider.SendCustomEvent("kinds", {{"text", std::string("a")},
                                       {"int", 7},
                                       {"long", std::int64_t{1} << 40},
                                       {"double", 0.25},
                                       {"yes", true},
                                       {"missing", AnalyticsValue{}}});
    provider.SendCustomEvent("itemclick", {});
    provider.SendTutorialStep(2);
    provider.PauseSession();
    provider.ResumeSession();
    provider.SetUserData();
    provider.SendBufferedEvents();
    Flush(provider);

    const std::vector<Json> lines = ReadJsonLines(path);
    const std::vector<Json> expected = {
        Json::parse(R"({"time":"2027-01-01T00:00:00.000Z","event":"levelstarted","params":{"level":3,"levelId":"cats"}})"),
        Json::parse(R"({"time":"2027-01-01T00:00:01.500Z","event":"kinds","params":{"text":"a","int":7,
                        "long":1099511627776,"double":0.25,"yes":true,"missing":null}})"),
        Json::parse(R"({"time":"2027-01-01T00:00:01.500Z","event":"itemclick","params":{}})"),
        Json::parse(R"({"time":"2027-01-01T00:00:01.500Z","event":"tutorial","params":{"step":2}})"),
        Json::parse(R"({"time":"2027-01-01T00:00:01.500Z","session":"paused"})"),
        Json::parse(R"({"time":"2027-01-01T00:00:01.500Z","session":"resumed"})"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(provider.WrittenLines(), 6u);
    EXPECT_EQ(provider.DroppedLines(), 0u);
}

TEST_F(JsonLinesAnalyticsProviderTest, ManyEventsThroughTheHubLandInOrderWithoutLossAfterWhatTheFileHeld) {
    // A previous run that died mid-line: the new lines must still start on lines of their own.
    testing::WriteText(path, "{\"event\":\"old\"}\n{\"event\":\"cut sh");
    auto provider = std::make_shared<JsonLinesAnalyticsProvider>(path);
    Analytics::RegisterProvider(provider);
    constexpr int Count = 3000;
    for (int i = 0; i < Count; ++i) {
        AnalyticsEvents::LevelAchieved(i, "level-" + std::to_string(i));
        if (i % 500 == 0) {
            loop.Frame();  // the writer drains while events keep coming
        }
    }
    Flush(*provider);

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Count) + 2);
    EXPECT_EQ(lines[0], "{\"event\":\"old\"}");
    EXPECT_EQ(lines[1], "{\"event\":\"cut sh");
    for (int i = 0; i < Count; ++i) {
        const Json line = Json::parse(lines[static_cast<std::size_t>(i) + 2]);
        ASSERT_EQ(line["event"], "levelachieved");
        ASSERT_EQ(line["params"]["level"], i);
        ASSERT_EQ(line["params"]["levelId"], "level-" + std::to_string(i));
    }
}

TEST_F(JsonLinesAnalyticsProviderTest, AwkwardTextStaysOnItsLineAndReadsBack) {
    JsonLinesAnalyticsProvider provider(path);
    const std::vector<std::string> texts = {
        "quote \" backslash \\ slash /",
        "two\nlines\r\nand a tab\t",
        "nul \0 bell \x07 escape \x1b"s,
        "\xC3\xA9t\xC3\xA9 \xF0\x9F\x90\x88",
        "\"}\n{\"event\":\"forged\"}",
    };
    for (const std::string& text : texts) {
        provider.SendCustomEvent("contentloaderror", {{"error", text}});
    }
    provider.SendCustomEvent("broken", {{"error", std::string("bad \xFF\xFE bytes")}});
    Flush(provider);

    const std::vector<Json> lines = ReadJsonLines(path);
    ASSERT_EQ(lines.size(), texts.size() + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(lines[i]["params"]["error"], texts[i]) << i;
    }
    EXPECT_EQ(lines.back()["params"]["error"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

TEST_F(JsonLinesAnalyticsProviderTest, SecretsInTextsAreMaskedBeforeTheyReachTheFile) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"ProtocolError", "ProtocolError"},
        {"GET http://user:pa55@cdn.example/Android/a.bundle failed",
         "GET http://***@cdn.example/Android/a.bundle failed"},
        {"https://cdn.example/config.json?api_key=ABC123&v=3", "https://cdn.example/config.json?api_key=***&v=3"},
        {"https://x.example/a?v=1&token=t0k&sig=9f&Signature=Zz#top",
         "https://x.example/a?v=1&token=***&sig=***&Signature=***#top"},
        {"https://x.example/a?AccessToken=abc;password=hunter2", "https://x.example/a?AccessToken=***;password=***"},
        {"secret=s3cr3t given", "secret=*** given"},
        {"Authorization: Bearer eyJhbGciOi.J9.x-y_z== rejected", "Authorization: Bearer *** rejected"},
        {"level=3 size=12", "level=3 size=12"},
        {"https://cdn.example/Android/cats.bundle", "https://cdn.example/Android/cats.bundle"},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(JsonLinesAnalyticsProvider::RedactSecrets(entry.text), entry.written) << entry.text;
    }

    JsonLinesAnalyticsProvider provider(path);
    provider.SendCustomEvent("contentloaderror", {{"error", std::string(cases[2].text)}});
    Flush(provider);
    const std::string file = testing::ReadText(path);
    EXPECT_EQ(file.find("ABC123"), std::string::npos);
    EXPECT_NE(file.find("api_key=***"), std::string::npos);
}

TEST_F(JsonLinesAnalyticsProviderTest, AFileThatCannotBeWrittenDropsLinesAndSaysSoOnceWithoutTheirContent) {
    LogCapture log;
    // A folder where the file should be: every open fails.
    std::filesystem::create_directories(path);
    JsonLinesAnalyticsProvider provider(path);
    provider.SendCustomEvent("hint", {{"levelId", std::string("private-name")}});
    provider.SendCustomEvent("hint", {{"levelId", std::string("private-name")}});
    Flush(provider);
    EXPECT_EQ(provider.DroppedLines(), 2u);
    EXPECT_EQ(provider.WrittenLines(), 0u);

    const std::vector<std::string> errors = log.Messages(spdlog::level::err);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[Analytics] Can't open " + path.string()), std::string::npos);
    EXPECT_FALSE(log.Contains("private-name"));

    // Once the file can be written again, lines go on and a later failure is reported anew.
    std::filesystem::remove(path);
    provider.SendCustomEvent("itemclick", {});
    Flush(provider);
    EXPECT_EQ(provider.WrittenLines(), 1u);
    EXPECT_EQ(ReadJsonLines(path).size(), 1u);
}

TEST_F(JsonLinesAnalyticsProviderTest, DestroyingTheProviderWritesWhatIsStillQueued) {
    {
        JsonLinesAnalyticsProvider provider(path);
        for (int i = 0; i < 200; ++i) {
            provider.SendCustomEvent("missclick", {{"n", i}});
        }
    }
    const std::vector<Json> lines = ReadJsonLines(path);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back()["params"]["n"], 199);
}

}  // namespace
}  // namespace orvia

namespace orvia {
namespace {

TEST_F(JsonLinesAnalyticsProviderTest, PastItsSizeTheJournalIsMovedAsideOnceAndGoesOnInAFreshFile) {
    constexpr std::uint64_t Cap = 2000;
    auto provider = std::make_shared<JsonLinesAnalyticsProvider>(path, Cap);
    Analytics::RegisterProvider(provider);
    constexpr int Count = 100;
    for (int i = 0; i < Count; ++i) {
        AnalyticsEvents::LevelAchieved(i, "level-" + std::to_string(i));
    }
    Flush(*provider);
    std::filesystem::path older = path;
    older += ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(path), Cap);
    EXPECT_LE(std::filesystem::file_size(older), Cap);
    const std::vector<Json> newest = ReadJsonLines(path);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back()["params"]["level"], Count - 1) << "the newest lines are in the journal itself";
    const std::vector<Json> before = ReadJsonLines(older);
    EXPECT_EQ(before.back()["params"]["level"].get<int>() + 1, newest.front()["params"]["level"].get<int>())
        << "nothing between the two files is lost";
}

}  // namespace
}  // namespace orvia
