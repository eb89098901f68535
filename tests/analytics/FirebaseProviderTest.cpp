#include "analytics/FirebaseProvider.h"

#include "analytics/Analytics.h"
#include "analytics/AppMetricProvider.h"
#include "analytics/FacebookProvider.h"
#include "input/TutorialData.h"
#include "input/ZoomTutorialTestSupport.h"
#include "platform/IAppEventsService.h"
#include "platform/IMainAnalyticsService.h"
#include "platform/ISessionAnalyticsService.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::AnalyticsParams;
using Calls = std::vector<std::string>;

// "name key=value:type ..." for every parameter, so a test sees the types the service got.
std::string Describe(std::string_view name, const AnalyticsServiceParameters& parameters) {
    std::string text(name);
    for (const auto& [key, value] : parameters) {
        text += " " + key + "=";
        std::visit(
            [&text](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    text += v + ":text";
                } else if constexpr (std::is_same_v<T, bool>) {
                    text += std::string(v ? "true" : "false") + ":flag";
                } else if constexpr (std::is_same_v<T, double>) {
                    text += std::to_string(v) + ":fraction";
                } else {
                    text += std::to_string(v) + ":whole";
                }
            },
            value);
    }
    return text;
}

class FakeMainService final : public IMainAnalyticsService {
public:
    explicit FakeMainService(Calls& calls) : _calls(calls) {}
    void LogEvent(std::string_view name) override { Add(std::string(name)); }
    void LogEvent(std::string_view name, const AnalyticsServiceParameters& parameters) override {
        Add(Describe(name, parameters));
    }
    void LogLevelStart() override { Add("level_start"); }
    void LogLevelEnd() override { Add("level_end"); }
    void LogTutorialBegin() override { Add("tutorial_begin"); }
    void LogTutorialComplete() override { Add("tutorial_complete"); }
    void LogAppOpen() override { Add("app_open"); }
    void SetCurrentScreen(std::string_view name, std::string_view screenClass) override {
        Add("screen " + std::string(name) + "/" + std::string(screenClass));
    }
    bool fails = false;

private:
    void Add(std::string call) {
        if (fails) {
            throw std::runtime_error("the service is down");
        }
        _calls.push_back(std::move(call));
    }
    Calls& _calls;
};

class FakeSessionService final : public ISessionAnalyticsService {
public:
    explicit FakeSessionService(Calls& calls) : _calls(calls) {}
    void ReportEvent(std::string_view name) override { _calls.push_back("session " + std::string(name)); }
    void ReportEvent(std::string_view name, const AnalyticsServiceParameters& parameters) override {
        _calls.push_back("session " + Describe(name, parameters));
    }
    void PauseSession() override { _calls.push_back("session paused"); }
    void ResumeSession() override { _calls.push_back("session resumed"); }

private:
    Calls& _calls;
};

class FakeAppEvents final : public IAppEventsService {
public:
    explicit FakeAppEvents(Calls& calls) : _calls(calls) {}
    bool IsInitialized() const override { return initialized; }
    void LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                     const AnalyticsServiceParameters& parameters) override {
        _calls.push_back("app " + Describe(name, parameters) + (valueToSum ? " sum" : ""));
    }
    bool initialized = true;

private:
    Calls& _calls;
};

struct TypedCase {
    const char* name;
    AnalyticsParams params;
    const char* expected;
};

class FirebaseProviderTypesTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(FirebaseProviderTypesTest, ReachTheServiceAsItsOwnTypes) {
    Calls calls;
    FirebaseProvider provider(std::make_shared<FakeMainService>(calls));
    provider.SendCustomEvent("levelstarted", GetParam().params);
    EXPECT_EQ(calls, Calls{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, FirebaseProviderTypesTest,
    ::testing::Values(
        TypedCase{"IntegerStaysAnInteger", {{"level", std::int32_t{3}}, {"levelId", std::string("meadow")}},
                  "levelstarted level=3:whole levelId=meadow:text"},
        TypedCase{"BoolsBecomeText", {{"on", true}, {"off", false}}, "levelstarted on=True:text off=False:text"},
        TypedCase{"WideIntegersAndFractions", {{"big", std::int64_t{1} << 40}, {"ratio", 0.5}},
                  "levelstarted big=1099511627776:whole ratio=0.500000:fraction"},
        TypedCase{"MissingValuesAreSkipped", {{"gone", std::monostate{}}, {"kept", std::int32_t{1}}},
                  "levelstarted kept=1:whole"},
        TypedCase{"NoParametersLogsTheNameAlone", {}, "levelstarted"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

TEST(AnalyticsProvidersTest, EachProviderHandsTheEventToItsServiceAndAFailureStaysWithIt) {
    AnalyticsCore::Analytics::Reset();
    Calls calls;
    auto main = std::make_shared<FakeMainService>(calls);
    auto appEvents = std::make_shared<FakeAppEvents>(calls);
    AnalyticsCore::Analytics::RegisterProvider(
        std::make_shared<AppMetricProvider>(std::make_shared<FakeSessionService>(calls)));
    AnalyticsCore::Analytics::RegisterProvider(std::make_shared<FacebookProvider>(appEvents));
    AnalyticsCore::Analytics::RegisterProvider(std::make_shared<FirebaseProvider>(main));
    AnalyticsParams hint{{"levelId", std::string("meadow")}};
    AnalyticsCore::Analytics::SendCustomEvent("hint", hint);
    AnalyticsCore::Analytics::SendCustomEvent("itemclick");
    EXPECT_EQ(calls, (Calls{"session hint levelId=meadow:text", "app hint levelId=meadow:text",
                            "hint levelId=meadow:text", "session itemclick", "app itemclick", "itemclick"}));

    calls.clear();
    appEvents->initialized = false;
    main->fails = true;
    LogCapture log;
    AnalyticsCore::Analytics::SendCustomEvent("missclick");
    EXPECT_EQ(calls, Calls{"session missclick"}) << "dropped before the social SDK is up; the failure is caught";
    EXPECT_TRUE(log.Contains("[FirebaseProvider] the service is down"));
    AnalyticsCore::Analytics::Reset();
}

TEST(AnalyticsProvidersTest, TutorialStepsAreTheEventTutorialWithItsStep) {
    Calls calls;
    AppMetricProvider session(std::make_shared<FakeSessionService>(calls));
    FirebaseProvider main(std::make_shared<FakeMainService>(calls));
    session.SendTutorialStep(2);
    main.SendTutorialStep(2);
    EXPECT_EQ(calls, (Calls{"session tutorial step=2:whole", "tutorial step=2:whole"}));
}

// The main service's own level and tutorial events, from the real scene switches.
class FirebaseProviderScreensTest : public test::ZoomTutorialFixture {
protected:
    Calls calls;
    FirebaseProvider provider{std::make_shared<FakeMainService>(calls)};
    Calls Of(const std::vector<std::string>& names) const {
        Calls picked;
        for (const std::string& call : calls) {
            if (std::find(names.begin(), names.end(), call) != names.end() || call.rfind("screen ", 0) == 0) {
                picked.push_back(call);
            }
        }
        return picked;
    }
};

TEST_F(FirebaseProviderScreensTest, OpeningALevelAndLeavingItLogsOneStartAndOneEnd) {
    Open();
    Leave();
    UIManager::OpenScene(MainScreen::SceneName);
    ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
    EXPECT_EQ(Of({"level_start", "level_end"}),
              (Calls{"level_start", "screen Level/Level", "level_end", "screen Main/Main", "screen Main/Main"}))
        << "switching between other screens logs neither";
}

TEST_F(FirebaseProviderScreensTest, TheZoomTutorialLogsBeginAndCompleteAlsoWhenLeftUnfinished) {
    Open();
    Zoom();
    Seconds(0.5f);
    Leave();
    Open();
    Leave();
    const Calls tutorial = [&] {
        Calls picked;
        for (const std::string& call : calls) {
            if (call.rfind("tutorial", 0) == 0) {
                picked.push_back(call);
            }
        }
        return picked;
    }();
    EXPECT_EQ(tutorial, (Calls{"tutorial_begin", "tutorial_complete", "tutorial_begin", "tutorial_complete"}));
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1) << "only the zoom counted";
}

}  // namespace
}  // namespace orvia
