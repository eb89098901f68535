/*
 * Follows analytics from the handler's set-up to what the providers receive. Init registers the
 * providers and listens to the application's focus and pause changes, which it turns into session
 * pauses and resumes. Most tests use fakes that write into one shared journal, so the order across
 * providers can be compared; the last test uses the game's own set and reads the file it writes.
 * The handler and the provider list are shared state, so the fixture holds a reset object around
 * each test.
 */
#include "analytics/AnalyticsHandler.h"

#include "analytics/Analytics.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/AppMetricProvider.h"
#include "analytics/FacebookProvider.h"
#include "analytics/FirebaseProvider.h"
#include "analytics/JsonLinesAnalyticsProvider.h"
#include "platform/AnalyticsCollectorClient.h"
#include "engine/io/Paths.h"
#include "tasks/Task.h"

#include "analytics/AnalyticsTestSupport.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::Analytics;
using testing::AnalyticsCall;
using testing::FakeAnalyticsProvider;
using test::TaskTestLoop;

class AnalyticsHandlerTest : public ::testing::Test {
protected:
    // Flattens the journal to texts such as "first:event", keeping the order of arrival, so one
    // comparison covers who was called, with what, and in which order.
    std::vector<std::string> Operations() const {
        std::vector<std::string> operations;
        for (const AnalyticsCall& call : journal) {
            operations.push_back(call.provider + ":" + call.operation);
        }
        return operations;
    }

    // Declared first and so destroyed last: members go in reverse order, which closes the loop
    // while the journal still exists and runs the reset after both.
    testing::AnalyticsReset reset;
    // Before the loop: the fakes write here until the application has closed.
    std::vector<AnalyticsCall> journal;
    TaskTestLoop loop;
};

TEST_F(AnalyticsHandlerTest, InitRegistersTheServicesInTheirOrder) {
    auto first = std::make_shared<FakeAnalyticsProvider>("first", journal);
    auto second = std::make_shared<FakeAnalyticsProvider>("second", journal);
    // `first` appears in both lists, yet it is registered once and receives the event below once.
    AnalyticsHandler::Init({{first, second}, {first}});
    EXPECT_TRUE(AnalyticsHandler::IsInitialized());
    ASSERT_EQ(Analytics::Providers().size(), 2u);
    EXPECT_EQ(Analytics::Providers()[0], first);
    EXPECT_EQ(Analytics::Providers()[1], second);

    AnalyticsEvents::LoadingStart();
    EXPECT_EQ(Operations(), (std::vector<std::string>{"first:event", "second:event"}));
}

TEST_F(AnalyticsHandlerTest, TheSessionPausesInTheBackgroundAndResumesOnReturnOncePerChange) {
    auto tracker = std::make_shared<FakeAnalyticsProvider>("tracker", journal);
    AnalyticsHandler::Init({{tracker}, {tracker}});

    loop.SetFocus(true);  // already running: nothing to tell
    loop.SetFocus(false);
    // Losing focus and being paused are two notices of one trip to the background, so the session
    // must remember that it is already paused. The same holds for the two notices on the way back.
    loop.SetPaused(true);  // minimised after losing focus: still one pause
    loop.Frame();
    loop.SetPaused(false);
    loop.SetFocus(true);
    loop.SetPaused(true);  // paused without a focus notice first
    EXPECT_TRUE(AnalyticsHandler::IsSessionPaused());
    // Regaining focus is enough to resume, although no SetPaused(false) has come since the pause.
    loop.SetFocus(true);

    EXPECT_EQ(Operations(), (std::vector<std::string>{"tracker:pause", "tracker:resume", "tracker:pause",
                                                      "tracker:resume"}));
    EXPECT_FALSE(AnalyticsHandler::IsSessionPaused());
}

TEST_F(AnalyticsHandlerTest, ASecondInitIsIgnored) {
    LogCapture log;
    auto first = std::make_shared<FakeAnalyticsProvider>("first", journal);
    AnalyticsHandler::Init({{first}, {first}});
    // The provider passed here must not be registered, and the list of the first call stays as it
    // was.
    AnalyticsHandler::Init({{std::make_shared<FakeAnalyticsProvider>("again", journal)}, {}});
    EXPECT_EQ(Analytics::Providers().size(), 1u);
    EXPECT_TRUE(log.Contains("[Analytics] The analytics handler is already initialised"));

    // Still one subscription: a focus change reaches the session once.
    loop.SetFocus(false);
    // A second subscription would put "first:pause" here twice.
    EXPECT_EQ(Operations(), (std::vector<std::string>{"first:pause"}));
}

TEST_F(AnalyticsHandlerTest, TheGameRegistersItsThreeProvidersThenTheJournalInTheDataFolder) {
    testing::TempFolder folder;
    // The folder must be set before Init, which settles the journal's path. It is set back right
    // afterwards, and the provider still has to point into the temporary folder.
    Paths::SetDataDir(folder.Path());
    AnalyticsHandler::Init();
    Paths::SetDataDir({});
    ASSERT_EQ(Analytics::Providers().size(), 4u);
    // The casts pin each provider's type to its position; a different order gives null and fails.
    EXPECT_NE(dynamic_cast<AppMetricProvider*>(Analytics::Providers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<FacebookProvider*>(Analytics::Providers()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<FirebaseProvider*>(Analytics::Providers()[2].get()), nullptr);
    ASSERT_NE(AnalyticsHandler::Collector(), nullptr);
    EXPECT_FALSE(AnalyticsHandler::Collector()->IsCollecting()) << "no collector address is set";
    // Fetched by cast because the path and the flush belong to this type. The assertion below
    // stops the test before a null pointer would be used.
    auto* provider = dynamic_cast<JsonLinesAnalyticsProvider*>(Analytics::Providers()[3].get());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->Path(), folder.Path() / "analytics.jsonl");

    AnalyticsEvents::LoadingStart();
    loop.SetFocus(false);
    loop.SetFocus(true);
    // Lines are written asynchronously, so the file is read only after the flush has completed,
    // and the loop has to run for that to happen.
    Task<> flushed = provider->FlushAsync();
    ASSERT_TRUE(loop.Settle([&] { return flushed.IsCompleted(); }));

    std::istringstream text(testing::ReadText(provider->Path()));
    std::vector<std::string> kinds;
    for (std::string line; std::getline(text, line);) {
        const auto document = nlohmann::json::parse(line);
        // A line carries either an "event" or a "session" entry; taking whichever is there gives
        // one list that shows both kinds in the order they were written.
        kinds.push_back(document.contains("event") ? document["event"].get<std::string>()
                                                   : document["session"].get<std::string>());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"loadingstart", "paused", "resumed"}));
}

}  // namespace
}  // namespace orvia
