/*
 * Checks the static hub that passes events, tutorial steps, user data and flush requests to the
 * registered providers. Each event starts from its own parameters, gets the extra ones computed at
 * that moment, and then goes to the providers in registration order on the calling thread. The
 * tests register fakes that share one journal, so order across providers can be compared, and
 * cover a hub without providers, clashing keys, functions and providers that throw, and the debug
 * overlay. Hub state is global, so the fixture resets it around each test.
 */
#include "analytics/Analytics.h"

#include "analytics/AnalyticsEvents.h"
#include "analytics/Debug.h"

#include "analytics/AnalyticsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::Analytics;
using AnalyticsCore::AnalyticsParams;
using AnalyticsCore::Debug;
using AnalyticsCore::DuplicateParamError;
using AnalyticsCore::TutorialCustomEvent;
using testing::AnalyticsCall;
using testing::FakeAnalyticsProvider;

class AnalyticsTest : public ::testing::Test {
protected:
    // Registers a fake and hands it back, so a test can compare it with the hub's list or make it
    // throw later. All fakes made here write to the same journal.
    std::shared_ptr<FakeAnalyticsProvider> Register(const std::string& name) {
        auto provider = std::make_shared<FakeAnalyticsProvider>(name, journal);
        Analytics::RegisterProvider(provider);
        return provider;
    }

    testing::AnalyticsReset reset;
    std::vector<AnalyticsCall> journal;
};

TEST_F(AnalyticsTest, EverythingBeforeTheFirstProviderIsLostNotBuffered) {
    // Counts how often the extra parameter is computed, to show that a hub that is off skips that
    // work.
    int extraCalls = 0;
    Analytics::AddOrUpdateCustomEventsParam("session", [&] {
        ++extraCalls;
        return std::string("s1");
    });
    EXPECT_FALSE(Analytics::IsEnabled());
    AnalyticsEvents::LevelStarted(1, "cats");
    AnalyticsEvents::ItemClick();
    Analytics::SendTutorialStep(1, TutorialCustomEvent::Send);
    Analytics::SetUserData();
    Analytics::SendBufferedEvents();
    EXPECT_EQ(extraCalls, 0) << "a hub that is off does not even build the event";

    Register("a");
    EXPECT_TRUE(Analytics::IsEnabled());
    AnalyticsEvents::MissClick();
    // Only the event sent after registration arrives. The extra parameter added while the hub was
    // off is kept and applied, unlike the events themselves.
    const std::vector<AnalyticsCall> expected = {{"a", "event", "missclick", {{"session", std::string("s1")}}}};
    EXPECT_EQ(journal, expected);
}

TEST_F(AnalyticsTest, AnEmptyProviderIsRefusedAndLeavesTheHubOff) {
    LogCapture log;
    // Refused with a log message instead of an exception, and not counted as the first provider.
    Analytics::RegisterProvider(nullptr);
    EXPECT_FALSE(Analytics::IsEnabled());
    EXPECT_TRUE(Analytics::Providers().empty());
    EXPECT_TRUE(log.Contains("[Analytics] Can't register an empty provider"));
}

TEST_F(AnalyticsTest, EveryOperationFansOutToEveryProviderInRegistrationOrderOnTheCallingThread) {
    auto a = Register("a");
    auto b = Register("b");
    auto c = Register("c");
    ASSERT_EQ(Analytics::Providers().size(), 3u);
    EXPECT_EQ(Analytics::Providers()[0], a);
    EXPECT_EQ(Analytics::Providers()[2], c);

    AnalyticsEvents::Hint("cats");
    // Send produces two rounds: a "Tutorial" event with the step as parameter, then the plain step
    // call. Skip produces the step call alone, so step 5 has no event below.
    Analytics::SendTutorialStep(4, TutorialCustomEvent::Send);
    Analytics::SendTutorialStep(5, TutorialCustomEvent::Skip);
    Analytics::SetUserData();
    Analytics::SendBufferedEvents();

    const AnalyticsParams hint = {{"levelId", std::string("cats")}};
    const AnalyticsParams tutorial = {{"step", 4}};
    // The order is by round: a, b and c all receive one operation before any of them receives the
    // next. Six rounds for three providers make 18 calls.
    const std::vector<AnalyticsCall> expected = {
        {"a", "event", "hint", hint},          {"b", "event", "hint", hint},
        {"c", "event", "hint", hint},          {"a", "event", "Tutorial", tutorial},
        {"b", "event", "Tutorial", tutorial},  {"c", "event", "Tutorial", tutorial},
        {"a", "tutorial", {}, {}, 4},          {"b", "tutorial", {}, {}, 4},
        {"c", "tutorial", {}, {}, 4},          {"a", "tutorial", {}, {}, 5},
        {"b", "tutorial", {}, {}, 5},          {"c", "tutorial", {}, {}, 5},
        {"a", "userdata"},                     {"b", "userdata"},
        {"c", "userdata"},                     {"a", "buffered"},
        {"b", "buffered"},                     {"c", "buffered"},
    };
    EXPECT_EQ(journal, expected);
    // Checked apart because comparing two calls ignores the thread.
    for (const AnalyticsCall& call : journal) {
        EXPECT_EQ(call.thread, std::this_thread::get_id());
    }
}

TEST_F(AnalyticsTest, AnEventWithoutParametersNeverCarriesThoseOfThePreviousEvent) {
    Register("a");
    AnalyticsEvents::LevelAchieved(7, "cats");
    AnalyticsEvents::ItemClick();
    // Puts a leftover into the shared set by hand. The next event without parameters must empty
    // the set before use, or "left" would be sent with it.
    Analytics::CachedEventParams().Add("left", std::string("over"));
    AnalyticsEvents::MissClick();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].params.Size(), 2u);
    EXPECT_TRUE(journal[1].params.IsEmpty());
    EXPECT_TRUE(journal[2].params.IsEmpty());
}

TEST_F(AnalyticsTest, ExtraParametersAreComputedAtEachSendAndFollowTheEventsOwn) {
    Register("a");
    int sends = 0;
    // Returns a new number at each send, so the values show when the function ran: 1 for
    // LevelStarted, 2 for ItemClick.
    Analytics::AddOrUpdateCustomEventsParam("sends", [&] { return ++sends; });
    Analytics::AddOrUpdateCustomEventsParam("build", [] { return std::string("dev"); });
    Analytics::AddOrUpdateTutorialEventsParam("flow", [] { return std::string("zoom"); });

    AnalyticsEvents::LevelStarted(2, "cats");
    AnalyticsEvents::ItemClick();
    Analytics::AddOrUpdateCustomEventsParam("sends", [] { return 100; });  // keeps its place
    // The order is the event's own `step`, then the tutorial extras, then the general ones.
    // "sends" is 100 and still stands before "build", because replacing a function does not move
    // its key.
    Analytics::SendTutorialStep(3, TutorialCustomEvent::Send);
    Analytics::RemoveCustomEventsParam("sends");
    Analytics::RemoveTutorialEventsParam("flow");
    Analytics::SendTutorialStep(4, TutorialCustomEvent::Send);
    Analytics::AddOrUpdateCustomEventsParam("build", nullptr);  // an empty function removes
    AnalyticsEvents::MissClick();

    // Tutorial steps also leave "tutorial" calls in the journal; only the custom events carry the
    // parameters compared here.
    std::vector<AnalyticsCall> events;
    for (const AnalyticsCall& call : journal) {
        if (call.operation == "event") {
            events.push_back(call);
        }
    }
    const std::vector<AnalyticsCall> expected = {
        {"a", "event", "levelstarted",
         {{"level", 2}, {"levelId", std::string("cats")}, {"sends", 1}, {"build", std::string("dev")}}},
        {"a", "event", "itemclick", {{"sends", 2}, {"build", std::string("dev")}}},
        {"a", "event", "Tutorial",
         {{"step", 3}, {"flow", std::string("zoom")}, {"sends", 100}, {"build", std::string("dev")}}},
        {"a", "event", "Tutorial", {{"step", 4}, {"build", std::string("dev")}}},
        {"a", "event", "missclick", {}},
    };
    EXPECT_EQ(events, expected);
    // Still 2, as the counting function was replaced before the third event.
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(Analytics::CustomEventsExtraParams().empty());
}

TEST_F(AnalyticsTest, AnExtraParameterThatClashesWithTheEventsOwnEndsTheSendBeforeAnyProvider) {
    Register("a");
    Register("b");
    // Harmless for events without a `levelId` of their own, but a duplicate key for LevelRestart.
    Analytics::AddOrUpdateCustomEventsParam("levelId", [] { return std::string("clash"); });
    // Parameters are merged before the first provider is called, so a clash leaves no provider
    // with a partial send.
    EXPECT_THROW(AnalyticsEvents::LevelRestart(3, "cats"), DuplicateParamError);
    EXPECT_TRUE(journal.empty());

    // Events that do not clash still go, and the vocabulary's set is refilled, not appended to.
    AnalyticsEvents::ItemClick();
    Analytics::RemoveCustomEventsParam("levelId");
    AnalyticsEvents::LevelRestart(3, "cats");
    // Two events for two providers: entries 0 and 1 are the item click, 2 and 3 the restart. The
    // click carries the extra `levelId`, the restart its own.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].params, (AnalyticsParams{{"levelId", std::string("clash")}}));
    EXPECT_EQ(journal[2].params, (AnalyticsParams{{"level", 3}, {"levelId", std::string("cats")}}));
}

TEST_F(AnalyticsTest, AFailingExtraParameterFunctionReachesTheCaller) {
    Register("a");
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and could not supply a value.
    Analytics::AddOrUpdateCustomEventsParam("broken", []() -> AnalyticsCore::AnalyticsValue {
        throw std::logic_error("no value");
    });
    EXPECT_THROW(AnalyticsEvents::SettingOpen(), std::logic_error);
    EXPECT_TRUE(journal.empty());
}

TEST_F(AnalyticsTest, AProviderThatThrowsEndsTheFanOutAndTheErrorReachesTheCaller) {
    Register("a");
    auto b = Register("b");
    Register("c");
    // Works once: the fake clears the flag before it throws, and records nothing for that event.
    b->throwOnNextEvent = true;
    EXPECT_THROW(AnalyticsEvents::CategoryOpen("animals"), std::runtime_error);
    // Delivery is not undone: a keeps the event, b failed and c was never reached. A caller that
    // retries would send it to a twice.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].provider, "a");

    journal.clear();
    // The failure removes no provider, so the next event reaches all three.
    AnalyticsEvents::CategoryOpen("flowers");
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[2].provider, "c");
    EXPECT_EQ(journal[2].params, (AnalyticsParams{{"id", std::string("flowers")}}));
}

TEST_F(AnalyticsTest, TheDebugOverlayListsEventsEvenBeforeAnyProvider) {
    // With the overlay on, events are built and their extra parameters computed even though the
    // hub has no provider.
    Debug::SetEnabled(true);
    Debug::SetEventShowTime(5);
    Analytics::AddOrUpdateCustomEventsParam("build", [] { return std::string("dev"); });
    AnalyticsEvents::LevelContinue(3, "cats");
    AnalyticsEvents::LoadingComplete();
    Analytics::SendTutorialStep(2, TutorialCustomEvent::Send);
    Analytics::SendTutorialStep(3, TutorialCustomEvent::Skip);

    // Four sends give three entries, as a skipped step produces no event to list.
    ASSERT_EQ(Debug::Data().size(), 3u);
    // The text is the event name and a colon, then "key: value; " for each parameter, extras last.
    // The space at the end is part of it.
    EXPECT_EQ(Debug::Data()[0].Message, "levelcontinue: level: 3; levelId: cats; build: dev; ");
    EXPECT_EQ(Debug::Data()[1].Message, "loadingcomplete: build: dev; ");
    EXPECT_EQ(Debug::Data()[2].Message, "Tutorial: step: 2; build: dev; ");
    // No frame has run, so the entry still has its full five seconds.
    EXPECT_FLOAT_EQ(Debug::Data()[0].ShowTime, 5.0f);

    // The overlay does not switch the hub on: the first provider still starts from nothing.
    EXPECT_FALSE(Analytics::IsEnabled());
    Register("a");
    AnalyticsEvents::LoadingComplete();
    // The new provider receives only the event sent after it joined, while the overlay keeps its
    // three earlier entries and adds a fourth.
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(Debug::Data().size(), 4u);
}

}  // namespace
}  // namespace orvia
