#include "analytics/TenjinAnalytics.h"

#include "app/GameSettings.h"
#include "platform/IAttributionService.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

class FakeAttribution final : public IAttributionService {
public:
    class Client final : public IAttributionClient {
    public:
        explicit Client(std::vector<std::string>& calls) : _calls(calls) {}
        void Connect() override { _calls.push_back("connect"); }

    private:
        std::vector<std::string>& _calls;
    };

    std::shared_ptr<IAttributionClient> GetClient(std::string_view apiKey) override {
        calls.push_back("client " + std::string(apiKey));
        return std::make_shared<Client>(calls);
    }
    std::vector<std::string> calls;
};

class TenjinAnalyticsTest : public ::testing::Test {
protected:
    TenjinAnalyticsTest() { TenjinAnalytics::SetService(service); }
    ~TenjinAnalyticsTest() override {
        TenjinAnalytics::SetService(nullptr);
        GameSettings::Reset();
    }

    test::TaskTestLoop loop;
    std::shared_ptr<FakeAttribution> service = std::make_shared<FakeAttribution>();
};

constexpr const char* Key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

TEST_F(TenjinAnalyticsTest, ConnectsAtInitAndAgainAfterEveryPause) {
    ASSERT_TRUE(GameSettings::Override(GameSettings::AttributionApiKeyKey, Key));
    TenjinAnalytics::Init();
    EXPECT_EQ(service->calls, (std::vector<std::string>{"client " + std::string(Key), "connect"}));
    loop.SetPaused(true);
    EXPECT_EQ(service->calls.size(), 2u) << "pausing does not connect";
    loop.SetPaused(false);
    EXPECT_EQ(service->calls.size(), 4u);
    EXPECT_EQ(service->calls.back(), "connect");
}

TEST_F(TenjinAnalyticsTest, AKeyOfAnotherFormIsRefusedWithoutShowingIt) {
    for (const char* key : {"", "abcdefghijklmnopqrstuvwxyz012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(TenjinAnalytics::IsValidApiKey(key));
    }
    EXPECT_TRUE(TenjinAnalytics::IsValidApiKey(Key));
    ASSERT_TRUE(GameSettings::Override(GameSettings::AttributionApiKeyKey, "abcdefghijklmnopqrstuvwxyz012345"));
    LogCapture log;
    TenjinAnalytics::Init();
    EXPECT_TRUE(service->calls.empty());
    EXPECT_TRUE(log.Contains("not 32 capital letters and digits"));
    EXPECT_FALSE(log.Contains("abcdefghij"));
}

}  // namespace
}  // namespace orvia
