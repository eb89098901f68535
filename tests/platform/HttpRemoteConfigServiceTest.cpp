/*
 * Checks the path of a remote config document from a server to the values a game reads: it is
 * downloaded, parsed, held as pending and made current only by activation. The first fixture
 * replaces the download with a fake that answers from memory, so caching, activation and bad
 * documents can be tested one at a time. The second runs the real fetch function against a content
 * server on loopback, where a failed download comes back as an empty optional. Both pump a test
 * loop until a download's task has completed before they look at its outcome.
 */
#include "platform/HttpRemoteConfigService.h"

#include "platform/HttpClient.h"
#include "platform/RemoteConfigTestSupport.h"
#include "serve/ContentServer.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace orvia {
namespace {

using namespace std::chrono_literals;

class HttpRemoteConfigServiceTest : public ::testing::Test {
protected:
    // Pumps frames until the task has finished, then hands back its failure (null on success).
    template <typename T>
    std::exception_ptr Outcome(const Task<T>& task) {
        // An EXPECT, because the ASSERT macros return void and cannot stand in a function that
        // returns a value. A task that never finishes is therefore recorded as a failure, and the
        // test goes on.
        EXPECT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
        return task.Exception();
    }

    test::TaskTestLoop loop;
    LogCapture log;
    // Function() hands out a lambda that points back at this object, so the fake must outlive the
    // services using it. As a fixture member it does: the services are locals of the test bodies.
    testing::FakeRemoteConfigServer server;
};

TEST_F(HttpRemoteConfigServiceTest, TheDocumentLiesBelowTheBaseAddress) {
    // No slash, one slash and two slashes at the end must all lead to the same address, with
    // exactly one slash before the file name.
    for (const char* base : {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", "http://127.0.0.1:8080//"}) {
        EXPECT_EQ(HttpRemoteConfigService(base, server.Function()).DocumentUrl(),
                  "http://127.0.0.1:8080/remote_config.json")
            << base;
    }
    HttpRemoteConfigService service("http://cdn.example/game/", server.Function());
    EXPECT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
    EXPECT_EQ(server.urls, std::vector<std::string>{"http://cdn.example/game/remote_config.json"});
}

TEST_F(HttpRemoteConfigServiceTest, FetchedValuesCountOnlyOnceActivated) {
    HttpRemoteConfigService service("http://host", server.Function());
    server.document = R"({"start_hints": 5, "is_promo_hint_enabled": "false"})";
    ASSERT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
    EXPECT_TRUE(service.Keys().empty());
    EXPECT_FALSE(service.GetValue("start_hints"));

    const auto activated = service.ActivateAsync();
    ASSERT_TRUE(activated.IsCompleted());
    EXPECT_TRUE(activated.Result());
    // The keys come back in alphabetical order, not in the order of the document, which names
    // start_hints first.
    EXPECT_EQ(service.Keys(), (std::vector<std::string>{"is_promo_hint_enabled", "start_hints"}));
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 5);
    // The document holds the string "false", not a JSON boolean, so this also covers the
    // conversion from text.
    EXPECT_EQ(service.GetValue("is_promo_hint_enabled")->BooleanValue(), false);
    EXPECT_FALSE(service.GetValue("missing"));

    // Nothing new pending: a second activation changes nothing.
    EXPECT_FALSE(service.ActivateAsync().Result());
    // A new fetch replaces the whole set once activated; keys the server dropped are gone.
    server.document = R"({"interstitial_delay": 120})";
    ASSERT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
    // Between the fetch and its activation the old set stays readable: start_hints is still 5
    // although the pending document no longer has it.
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 5);
    EXPECT_TRUE(service.ActivateAsync().Result());
    EXPECT_EQ(service.Keys(), std::vector<std::string>{"interstitial_delay"});
}

TEST_F(HttpRemoteConfigServiceTest, FetchAndActivateKeepsToTheMinimumInterval) {
    HttpRemoteConfigService service("http://host", server.Function());
    EXPECT_EQ(service.MinimumFetchInterval(), 12h);
    server.document = R"({"start_hints": 1})";
    ASSERT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
    ASSERT_EQ(server.Calls(), 1);

    // Right after a fetch the fresh values are used, not downloaded again.
    auto first = service.FetchAndActivateAsync();
    ASSERT_EQ(Outcome(first), nullptr);
    // True although nothing was downloaded by this call: the document of the earlier fetch was
    // still pending and is activated here.
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(server.Calls(), 1);
    // The last download is younger than 60 seconds on the test clock, so the call succeeds without
    // reaching the server and the count stays at 1.
    ASSERT_EQ(Outcome(service.FetchAsync(60s)), nullptr);
    EXPECT_EQ(server.Calls(), 1);

    // One second past the 12 hour minimum makes the stored fetch too old, so the next call
    // downloads again and the count goes from 1 to 2.
    loop.Clock().Advance(12h + 1s);
    server.document = R"({"start_hints": 2})";
    auto later = service.FetchAndActivateAsync();
    ASSERT_EQ(Outcome(later), nullptr);
    EXPECT_EQ(server.Calls(), 2);
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 2);

    // A cache expiry of zero always asks the server.
    ASSERT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
    EXPECT_EQ(server.Calls(), 3);
}

TEST_F(HttpRemoteConfigServiceTest, AFailedOrMalformedFetchFailsAndChangesNothing) {
    HttpRemoteConfigService service("http://host", server.Function());
    server.document = R"({"start_hints": 4})";
    ASSERT_EQ(Outcome(service.FetchAndActivateAsync()), nullptr);

    // In order: a failed download, text that is not JSON, valid JSON whose top level is an array
    // or a string, an object cut short, and an empty body. The last one has balanced brackets but
    // nests 500,000 arrays, so it must end in an ordinary exception and not in an exhausted stack.
    const std::vector<std::optional<std::string>> documents{
        std::nullopt, std::string("not json"), std::string("[1, 2]"), std::string("\"text\""),
        std::string("{\"start_hints\": "), std::string(""),
        "{\"start_hints\": " + std::string(500'000, '[') + std::string(500'000, ']') + "}",
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.value_or("(no answer)"));
        server.document = document;
        const auto fetch = service.FetchAsync(0s);
        const auto error = Outcome(fetch);
        ASSERT_NE(error, nullptr);
        EXPECT_THROW(std::rethrow_exception(error), RemoteConfigException);
        // The good document was already activated above, so false here means the failed fetch left
        // nothing pending, and the value 4 must survive each round.
        EXPECT_FALSE(service.ActivateAsync().Result());
        EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 4);
    }
}

TEST_F(HttpRemoteConfigServiceTest, AServiceDroppedDuringAFetchLetsTheFetchFinish) {
    auto service = std::make_unique<HttpRemoteConfigService>("http://host", server.Function());
    server.isHolding = true;
    const auto fetch = service->FetchAndActivateAsync();
    // The fetch is still held by the fake at this point, so the rest of the fetch and activation
    // runs after the service object is gone and must not depend on it.
    service.reset();
    server.Answer();
    EXPECT_EQ(Outcome(fetch), nullptr);
    EXPECT_TRUE(fetch.Result());
}

// The default fetch, against the content server tool on loopback with its fault modes.
class HttpRemoteConfigFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteText(folder.Path() / "remote_config.json",
                           R"({"start_hints": 6, "interstitial_end_level": "true"})");
        // The document is written before the server starts, and a fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(server.Start(0));
    }

    std::optional<std::string> Fetch(const std::string& path) {
        // The path is appended without a separator, so the base address has to end in a slash.
        const auto task = fetch(server.BaseUrl() + path);
        EXPECT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    test::TaskTestLoop loop;
    LogCapture log;
    testing::TempFolder folder;
    // Declared after the folder it serves, so it is destroyed first and never outlives its files.
    ContentServer server{folder.Path()};
    HttpRemoteConfigService::FetchFunction fetch = HttpRemoteConfigService::HttpFetch();
};

TEST_F(HttpRemoteConfigFetchTest, ABodyArrivesAndTheAwaiterContinuesOnTheMainThread) {
    bool onMain = false;
    std::optional<std::string> body;
    // The coroutine reaches its captures through the lambda object, so the lambda needs a name
    // that lives until the task is done. Calling a temporary would leave the captures dangling
    // after the first suspension.
    auto flow = [&]() -> Task<> {
        body = co_await fetch(server.BaseUrl() + "remote_config.json");
        onMain = MainThreadHelper::IsMainThread();
    };
    const Task<> task = flow();
    ASSERT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
    task.Result();
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, R"({"start_hints": 6, "interstitial_end_level": "true"})");
}

TEST_F(HttpRemoteConfigFetchTest, FailuresOfEveryKindGiveNothingWithTheReasonLogged) {
    EXPECT_FALSE(Fetch("missing.json"));
    EXPECT_TRUE(log.Contains("404"));

    server.AddFault({ContentFault::Status, "remote_config.json", 500, 0ms, 0, 1});
    EXPECT_FALSE(Fetch("remote_config.json"));
    EXPECT_TRUE(log.Contains("500"));

    server.AddFault({ContentFault::Truncate, "remote_config.json", 0, 0ms, 10, 1});
    EXPECT_FALSE(Fetch("remote_config.json"));

    // One byte over the limit is the smallest body that has to be refused.
    testing::WriteText(folder.Path() / "huge.json",
                       std::string(HttpRemoteConfigService::MaxDocumentBytes + 1, ' '));
    EXPECT_FALSE(Fetch("huge.json"));

    ASSERT_TRUE(server.SetRefusing(true));
    // The earlier failures concern the same file and may have logged its name already, so the log
    // is emptied to make the next check count.
    log.Clear();
    EXPECT_FALSE(Fetch("remote_config.json"));
    EXPECT_TRUE(log.Contains("remote_config.json"));
    ASSERT_TRUE(server.SetRefusing(false));
    // The same fetch function works again once the server accepts connections, which also shows
    // that both faults above are used up.
    EXPECT_TRUE(Fetch("remote_config.json"));
}

TEST_F(HttpRemoteConfigFetchTest, TheServiceReadsTheServersDocumentThroughAGivenClient) {
    // Both list elements need the same type for the loop to compile, hence an empty shared_ptr and
    // not a plain nullptr.
    for (auto client : {std::shared_ptr<HttpClient>(), std::make_shared<HttpClient>()}) {
        SCOPED_TRACE(client ? "shared client" : "client of its own");
        HttpRemoteConfigService service(server.BaseUrl(), HttpRemoteConfigService::HttpFetch(client));
        const auto fetched = service.FetchAndActivateAsync();
        ASSERT_TRUE(loop.Settle([&] { return fetched.IsCompleted(); }));
        ASSERT_TRUE(fetched.Result());
        EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 6);
        EXPECT_EQ(service.GetValue("interstitial_end_level")->BooleanValue(), true);
    }
    // Without a fetch function the service makes this one itself.
    HttpRemoteConfigService service(server.BaseUrl());
    const auto fetched = service.FetchAndActivateAsync();
    ASSERT_TRUE(loop.Settle([&] { return fetched.IsCompleted(); }));
    ASSERT_TRUE(fetched.Result());
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 6);
}

}  // namespace
}  // namespace orvia
