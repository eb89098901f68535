#include "platform/HttpRemoteConfigService.h"

#include "platform/RemoteConfigTestSupport.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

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
        EXPECT_TRUE(loop.Settle([&] { return task.IsCompleted(); }));
        return task.Exception();
    }

    test::TaskTestLoop loop;
    LogCapture log;
    testing::FakeRemoteConfigServer server;
};

TEST_F(HttpRemoteConfigServiceTest, TheDocumentLiesBelowTheBaseAddress) {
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
    EXPECT_EQ(service.Keys(), (std::vector<std::string>{"is_promo_hint_enabled", "start_hints"}));
    EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 5);
    EXPECT_EQ(service.GetValue("is_promo_hint_enabled")->BooleanValue(), false);
    EXPECT_FALSE(service.GetValue("missing"));

    // Nothing new pending: a second activation changes nothing.
    EXPECT_FALSE(service.ActivateAsync().Result());
    // A new fetch replaces the whole set once activated; keys the server dropped are gone.
    server.document = R"({"interstitial_delay": 120})";
    ASSERT_EQ(Outcome(service.FetchAsync(0s)), nullptr);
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
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(server.Calls(), 1);
    ASSERT_EQ(Outcome(service.FetchAsync(60s)), nullptr);
    EXPECT_EQ(server.Calls(), 1);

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

    const std::vector<std::optional<std::string>> documents{
        std::nullopt, std::string("not json"), std::string("[1, 2]"), std::string("\"text\""),
        std::string("{\"start_hints\": "), std::string(""),
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.value_or("(no answer)"));
        server.document = document;
        const auto fetch = service.FetchAsync(0s);
        const auto error = Outcome(fetch);
        ASSERT_NE(error, nullptr);
        EXPECT_THROW(std::rethrow_exception(error), RemoteConfigException);
        EXPECT_FALSE(service.ActivateAsync().Result());
        EXPECT_EQ(service.GetValue("start_hints")->LongValue(), 4);
    }
}

TEST_F(HttpRemoteConfigServiceTest, AServiceDroppedDuringAFetchLetsTheFetchFinish) {
    auto service = std::make_unique<HttpRemoteConfigService>("http://host", server.Function());
    server.isHolding = true;
    const auto fetch = service->FetchAndActivateAsync();
    service.reset();
    server.Answer();
    EXPECT_EQ(Outcome(fetch), nullptr);
    EXPECT_TRUE(fetch.Result());
}

}  // namespace
}  // namespace orvia
