/*
 * Runs the analytics client against a content server on loopback and checks that events arrive in
 * order, outlast failures and restarts, and are collected once. Record puts an event in the
 * client's queue under the data folder; the client sends batches to the server's collector, whose
 * file of one JSON object per line is read back here. The tests pump the loop while they wait for
 * either side. The server has to start before the client is made, because the client receives the
 * collector's address in its constructor.
 */
#include "platform/AnalyticsCollectorClient.h"

#include "serve/AnalyticsCollector.h"
#include "serve/ContentServer.h"
#include "support/LogCapture.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::PumpUntil;

// The desktop services' client against the content server's collector on loopback; the game's
// data folder and the collector's file are temporary.
class AnalyticsCollectorClientTest : public ::testing::Test {
protected:
    AnalyticsCollectorClientTest() {
        std::filesystem::create_directories(folder / "root");
        server.SetCollector(folder / "collected.jsonl");
    }
    ~AnalyticsCollectorClientTest() override {
        // Destroys the client while the server is still running. Left to member destruction, it
        // would go only after this body, and so live through the server's shutdown.
        client.reset();
        server.Stop();
    }

    // Port 0 lets the system choose a free port, so the collector's address is settled only once
    // this has run.
    void StartServer() { ASSERT_TRUE(server.Start(0)); }
    void MakeClient() {
        client = std::make_unique<AnalyticsCollectorClient>(folder / "data", server.CollectorUrl());
        client->Start();
    }
    void Send(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            client->Record("main", "event", name, {{"params", {{"level", 3}}}});
        }
    }
    // The names the collector wrote, in the order of its file.
    std::vector<std::string> Collected() const {
        std::istringstream text(testing::ReadText(folder / "collected.jsonl"));
        std::vector<std::string> names;
        // A half-written line would make the parser throw, so the tests wait for delivery before
        // they call this.
        for (std::string line; std::getline(text, line);) {
            names.push_back(nlohmann::json::parse(line)["name"].get<std::string>());
        }
        return names;
    }
    bool CollectedCount(std::size_t count) {
        // At least, not exactly: surplus events still end the wait and are then caught by the
        // exact comparison with Collected().
        return PumpUntil(loop, [&] { return server.Collector()->AcceptedCount() >= count; });
    }

    test::TaskTestLoop loop;
    testing::TempFolder folder;
    // Built from folder, so it must be declared after it.
    ContentServer server{folder / "root"};
    std::unique_ptr<AnalyticsCollectorClient> client;
};

TEST_F(AnalyticsCollectorClientTest, EventsReachTheCollectorInOrderWithTheirTypes) {
    StartServer();
    MakeClient();
    Send({"loadingstart", "levelstarted", "itemclick"});
    ASSERT_TRUE(CollectedCount(3));
    EXPECT_EQ(Collected(), (std::vector<std::string>{"loadingstart", "levelstarted", "itemclick"}));
    const std::string text = testing::ReadText(folder / "collected.jsonl");
    const auto first = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(first["service"], "main");
    EXPECT_EQ(first["params"]["level"], 3);
    // The collector accepts a batch before the client has learned of it, so the emptying of the
    // queue needs a wait of its own.
    EXPECT_TRUE(PumpUntil(loop, [&] { return client->Queue()->PendingCount() == 0; })) << "acknowledged";
}

TEST_F(AnalyticsCollectorClientTest, AFailingCollectorIsTriedAgainWithGrowingPausesAndLosesNothing) {
    // Two failures in a row cover the first attempt and the first retry; the third attempt gets
    // through.
    server.AddFault({.Kind = ContentFault::Status, .PathPattern = "collect", .Status = 500, .Times = 2});
    StartServer();
    LogCapture log;
    MakeClient();
    Send({"a", "b"});
    ASSERT_TRUE(PumpUntil(loop, [&] { return client->FailedBatches() == 1; }));
    EXPECT_TRUE(log.Contains("did not take 2 event(s)"));
    // Recorded during the pause, this event must line up behind the two that are still unsent.
    Send({"c"});
    // Runs beyond the first pause by a quarter of it plus 50 ms, so that the retry is due by the
    // end.
    loop.RunFor(AnalyticsCollectorClient::FirstRetryDelay * 5 / 4 + 50ms);
    ASSERT_TRUE(PumpUntil(loop, [&] { return client->FailedBatches() == 2; }));
    loop.RunFor(AnalyticsCollectorClient::FirstRetryDelay / 2);
    EXPECT_EQ(server.Collector()->AcceptedCount(), 0u) << "the second pause is longer than the first";
    loop.RunFor(AnalyticsCollectorClient::FirstRetryDelay * 2);
    ASSERT_TRUE(CollectedCount(3));
    EXPECT_EQ(Collected(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(AnalyticsCollectorClientTest, EventsOfAnOfflineRunAreSentByTheNextOne) {
    StartServer();
    server.SetRefusing(true);
    MakeClient();
    Send({"offline1", "offline2"});
    ASSERT_TRUE(PumpUntil(loop, [&] { return client->FailedBatches() >= 1; }));
    // Ending the client and making another on the same data folder plays the part of a restart;
    // the first two events can only come from the stored queue.
    client.reset();
    server.SetRefusing(false);
    MakeClient();
    Send({"online"});
    ASSERT_TRUE(CollectedCount(3));
    EXPECT_EQ(Collected(), (std::vector<std::string>{"offline1", "offline2", "online"}));
}

TEST_F(AnalyticsCollectorClientTest, ABatchWhoseAnswerBrokeOffIsSentAgainButCollectedOnce) {
    // The answer is cut, not the request: the collector has the events, but the client cannot know
    // that and sends them again. The exact list at the end shows that the repeat was not written
    // twice.
    server.AddFault({.Kind = ContentFault::Truncate, .PathPattern = "collect", .Bytes = 3, .Times = 1});
    StartServer();
    MakeClient();
    Send({"a", "b"});
    ASSERT_TRUE(PumpUntil(loop, [&] { return client->FailedBatches() == 1; }));
    loop.RunFor(AnalyticsCollectorClient::FirstRetryDelay * 2);
    ASSERT_TRUE(PumpUntil(loop, [&] { return client->Queue()->PendingCount() == 0; }));
    EXPECT_EQ(Collected(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AnalyticsCollectorClientTest, WithoutAnAddressNothingIsQueued) {
    // A client of its own, without a server; the missing queue folder proves that Record stored
    // nothing.
    AnalyticsCollectorClient none(folder / "data", "");
    none.Start();
    none.Record("main", "event", "x");
    EXPECT_FALSE(none.IsCollecting());
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / AnalyticsCollectorClient::QueueFolderName));
}

}  // namespace
}  // namespace orvia
