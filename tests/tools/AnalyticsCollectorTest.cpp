/*
 * Checks a collector that takes JSON batches of analytics events, appends the new ones to a file
 * as one JSON object per line, and answers with an HTTP-like status and counts. Batch() builds the
 * input and Lines() reduces the written file to "client:seq" strings, so order and duplicates can
 * be compared at once. Sequence numbers are tracked per client and have to survive a new collector
 * on the same file.
 */
#include "serve/AnalyticsCollector.h"

#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

std::string Batch(const std::string& client, const std::vector<int>& sequences) {
    std::string events;
    for (const int seq : sequences) {
        // The comma is added only once there is an event before this one, so {1, 2} gives two
        // objects with one comma between them and an empty list gives "events":[].
        events += (events.empty() ? "" : ",") + std::string(R"({"seq":)") + std::to_string(seq) +
                  R"(,"service":"main","kind":"event","name":"e)" + std::to_string(seq) + R"(","params":{"level":2}})";
    }
    return R"({"client":")" + client + R"(","events":[)" + events + "]}";
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::istringstream text(testing::ReadText(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // A line that is not complete JSON makes parse() throw, which fails the test that called
        // this.
        const auto event = nlohmann::json::parse(line);
        lines.push_back(event["client"].get<std::string>() + ":" + std::to_string(event["seq"].get<int>()));
    }
    return lines;
}

TEST(AnalyticsCollectorTest, TakesBatchesInOrderAndSkipsWhatAClientSentBefore) {
    testing::TempFolder folder;
    const auto file = folder / "collected.jsonl";
    {
        // The inner block ends this collector's life before the second one opens the same file.
        AnalyticsCollector collector(file);
        const auto first = collector.Accept(Batch("a1", {1, 2, 3}));
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.accepted, 3u);
        // The last number taken from a1 is 3, so 2 and 3 count as duplicates and only 4 is
        // written.
        const auto repeated = collector.Accept(Batch("a1", {2, 3, 4}));
        EXPECT_EQ(repeated.accepted, 1u);
        EXPECT_EQ(repeated.duplicates, 2u);
        EXPECT_EQ(collector.Accept(Batch("b2", {1})).accepted, 1u) << "numbers are per client";
    }
    AnalyticsCollector restarted(file);
    // The file's last number for a1 is 4, although b2's line follows it, so 4 is dropped and 5
    // accepted.
    EXPECT_EQ(restarted.Accept(Batch("a1", {4, 5})).accepted, 1u) << "the last numbers are read back";
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"a1:1", "a1:2", "a1:3", "a1:4", "b2:1", "a1:5"}));
    const auto event = nlohmann::json::parse(testing::ReadText(file).substr(0, testing::ReadText(file).find('\n')));
    EXPECT_EQ(event["params"]["level"], 2) << "parameters keep their types";
}

struct MalformedCase {
    const char* name;
    std::string body;
    int status;
};

class AnalyticsCollectorMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(AnalyticsCollectorMalformedTest, IsRefusedAndWritesNothing) {
    testing::TempFolder folder;
    AnalyticsCollector collector(folder / "collected.jsonl");
    const auto outcome = collector.Accept(GetParam().body);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(testing::ReadText(folder / "collected.jsonl"), "");
}

// TooLarge is one byte over the limit and is all spaces, which is not JSON either; expecting 413
// and not 400 means the size is judged before the parsing. The case names become part of the test
// names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Collector, AnalyticsCollectorMalformedTest,
    ::testing::Values(
        MalformedCase{"NotJson", "{\"client\":", 400}, MalformedCase{"NotAnObject", "[1,2]", 400},
        MalformedCase{"NoClient", R"({"events":[]})", 400},
        MalformedCase{"ClientWithAPath", R"({"client":"../x","events":[]})", 400},
        MalformedCase{"NoEvents", R"({"client":"a1"})", 400},
        MalformedCase{"EventWithoutSeq", R"({"client":"a1","events":[{"service":"main","kind":"event"}]})", 400},
        MalformedCase{"SeqGoingBack", Batch("a1", {3, 2}), 400},
        MalformedCase{"NoService", R"({"client":"a1","events":[{"seq":1,"kind":"event"}]})", 400},
        MalformedCase{"ParamsNotAnObject",
                      R"({"client":"a1","events":[{"seq":1,"service":"main","kind":"event","params":3}]})", 400},
        MalformedCase{"TooLarge", std::string(AnalyticsCollector::MaxBatchBytes + 1, ' '), 413}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia
