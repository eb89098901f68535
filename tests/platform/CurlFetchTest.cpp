/*
 * Fetches over real HTTP from a content server on loopback that serves one JSON document out of a
 * temporary folder. A fetch yields an optional body: a good one holds the document's text, a
 * failed one is empty and leaves its reason in the log. Tasks are waited for through the test
 * loop, which the fixture shares with the server and the log capture.
 */
#include "platform/CurlFetch.h"

#include "platform/HttpRemoteConfigService.h"
#include "serve/ContentServer.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using namespace std::chrono_literals;

// Against the content server tool on loopback, with its fault modes.
class CurlFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteText(folder / "remote_config.json", R"({"start_hints": 6, "interstitial_end_level": "true"})");
        ASSERT_TRUE(server.Start(0));
    }

    // The path is joined straight onto the base URL, so pass it without a leading slash. The wait
    // uses EXPECT because ASSERT can't be used in a function that returns a value.
    std::optional<std::string> Fetch(const std::string& path) {
        const auto task = CurlFetch::Get(server.BaseUrl() + path);
        EXPECT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    test::TaskTestLoop loop;
    LogCapture log;
    testing::TempFolder folder;
    // Must stay declared after `folder`, whose path it takes; destruction runs in reverse, so the
    // server goes first.
    ContentServer server{folder.Path()};
};

TEST_F(CurlFetchTest, ABodyArrivesOnAWorkerAndTheAwaiterContinuesOnTheMainThread) {
    bool onMain = false;
    std::optional<std::string> body;
    // The coroutine reaches its captures through the lambda object, so `flow` must be a named
    // local that outlives the task.
    auto flow = [&]() -> Task<> {
        body = co_await CurlFetch::Get(server.BaseUrl() + "remote_config.json");
        onMain = MainThreadHelper::IsMainThread();
    };
    const Task<> task = flow();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    task.Result();
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, R"({"start_hints": 6, "interstitial_end_level": "true"})");
}

TEST_F(CurlFetchTest, FailuresOfEveryKindGiveNothingWithTheReasonLogged) {
    EXPECT_FALSE(Fetch("missing.json"));
    EXPECT_TRUE(log.Contains("404"));

    server.AddFault({ContentFault::Status, "remote_config.json", 500, 0ms, 0, 1});
    EXPECT_FALSE(Fetch("remote_config.json"));
    EXPECT_TRUE(log.Contains("500"));

    server.AddFault({ContentFault::Truncate, "remote_config.json", 0, 0ms, 10, 1});
    EXPECT_FALSE(Fetch("remote_config.json"));

    ASSERT_TRUE(server.SetRefusing(true));
    // Earlier failures may have logged this file name too, so old text must not satisfy the check
    // below.
    log.Clear();
    EXPECT_FALSE(Fetch("remote_config.json"));
    EXPECT_TRUE(log.Contains("remote_config.json"));
    ASSERT_TRUE(server.SetRefusing(false));
    // The same path succeeds again, so neither the faults nor the refusal linger.
    EXPECT_TRUE(Fetch("remote_config.json"));
}

TEST_F(CurlFetchTest, TheRemoteConfigServiceReadsTheServersDocument) {
    HttpRemoteConfigService service(server.BaseUrl());
    const auto fetch = service.FetchAndActivateAsync();
    ASSERT_TRUE(loop.Settle([&] { return fetch.IsCompleted(); }));
    ASSERT_TRUE(fetch.Result());
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 6);
    // The document holds "true" as a string, unlike the bare number 6, and it must still read as a
    // boolean.
    EXPECT_EQ(service.GetValue("interstitial_end_level")->BooleanValue(), true);
}

}  // namespace
}  // namespace orvia
