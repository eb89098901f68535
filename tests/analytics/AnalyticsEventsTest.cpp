/*
 * Checks what each analytics event sends: the lower-case name and the parameters a service
 * receives, against a table written out by hand. A fake provider registered with the static hub
 * writes each call into the fixture's journal. The table-driven test sends a decoy event, empties
 * the journal, runs one case and compares the whole journal with a single expected call. A second
 * test sends difficult text and checks that it arrives unchanged. Since the hub is process-wide,
 * the fixture resets it before and after each test.
 */
#include "analytics/AnalyticsEvents.h"

#include "analytics/Analytics.h"

#include "analytics/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::Analytics;
using AnalyticsCore::AnalyticsParams;
using testing::AnalyticsCall;
using testing::FakeAnalyticsProvider;

// One row of the table. The call is held as a function so that the test can send a decoy and empty
// the journal before running it; `operation` only labels failures, while the other two fields are
// what the provider must receive.
struct VocabularyCase {
    const char* operation;
    std::function<void()> send;
    const char* eventName;
    AnalyticsParams params;
};

AnalyticsParams Level(int level, const char* levelId) { return {{"level", level}, {"levelId", std::string(levelId)}}; }
AnalyticsParams LevelId(const char* levelId) { return {{"levelId", std::string(levelId)}}; }

// The whole vocabulary, with the names and keys the services have always received. Spelled out
// here rather than taken from the code, so that a typo on either side shows.
std::vector<VocabularyCase> Vocabulary() {
    using E = AnalyticsEvents;
    // Names can't be derived from the method by one rule: LevelStarted gives "levelstarted" but
    // SettingOpen gives "setting_open", so a new event needs its own row with the exact string.
    // Each row with a level uses a different number, 3 to 11, so a wrong or fixed level can't
    // match by chance.
    return {
        {"CategoryOpen", [] { E::CategoryOpen("animals"); }, "categoryopen", {{"id", std::string("animals")}}},
        {"LevelStarted", [] { E::LevelStarted(3, "cats"); }, "levelstarted", Level(3, "cats")},
        {"LevelContinue", [] { E::LevelContinue(4, "dogs"); }, "levelcontinue", Level(4, "dogs")},
        {"LevelAchieved", [] { E::LevelAchieved(5, "owls"); }, "levelachieved", Level(5, "owls")},
        {"UserLevelClosedUncomplete", [] { E::UserLevelClosedUncomplete(6, "bees"); }, "userlevelcloseduncomplete",
         Level(6, "bees")},
        {"LevelRestart", [] { E::LevelRestart(7, "fish"); }, "levelrestart", Level(7, "fish")},
        {"Hint", [] { E::Hint("cats"); }, "hint", LevelId("cats")},
        {"PromoHintUsed", [] { E::PromoHintUsed("dogs"); }, "promohintused", LevelId("dogs")},
        {"ItemClick", [] { E::ItemClick(); }, "itemclick", {}},
        {"MissClick", [] { E::MissClick(); }, "missclick", {}},
        {"InterstitialShown", [] { E::InterstitialShown(8, "cats"); }, "interstitialshown", Level(8, "cats")},
        {"AdsInterstitialLoadingLoaded", [] { E::AdsInterstitialLoadingLoaded(); }, "ads_interstitial_loading_loaded",
         {}},
        {"AdsInterstitialClosed", [] { E::AdsInterstitialClosed(); }, "ads_interstitial_closed", {}},
        {"AdsRewardedLoadingStarted", [] { E::AdsRewardedLoadingStarted(); }, "ads_rewarded_loading_started", {}},
        {"AdsRewardedShowed", [] { E::AdsRewardedShowed(9, "cats"); }, "ads_rewarded_showed", Level(9, "cats")},
        {"RewardedHintShown", [] { E::RewardedHintShown(10, "cats"); }, "rewarded_hint_shown", Level(10, "cats")},
        {"BannnerShown", [] { E::BannnerShown(11, "cats"); }, "bannner_shown", Level(11, "cats")},
        {"LoadingStart", [] { E::LoadingStart(); }, "loadingstart", {}},
        {"RemoteConfigLoaded", [] { E::RemoteConfigLoaded(); }, "remoteconfigloaded", {}},
        {"LocalConfigLoaded", [] { E::LocalConfigLoaded(); }, "localconfigloaded", {}},
        {"ContentPreloadingStart", [] { E::ContentPreloadingStart(); }, "contentpreloadingstart", {}},
        {"LoadingComplete", [] { E::LoadingComplete(); }, "loadingcomplete", {}},
        {"ContentLoadError", [] { E::ContentLoadError("NameResolutionFailure"); }, "contentloaderror",
         {{"error", std::string("NameResolutionFailure")}}},
        {"GDPRShown", [] { E::GDPRShown(); }, "gdprshown", {}},
        {"GDPRAccepted", [] { E::GDPRAccepted(); }, "gdpraccepted", {}},
        {"GDPRTermsClick", [] { E::GDPRTermsClick(); }, "gdprtermsclick", {}},
        {"GDPRPolicyClick", [] { E::GDPRPolicyClick(); }, "gdprpolicyclick", {}},
        {"GDPRPersonalizeOpen", [] { E::GDPRPersonalizeOpen(); }, "gdprpersonalizeopen", {}},
        {"GDPRAdvertising", [] { E::GDPRAdvertising(); }, "gdpradvertising", {}},
        {"SettingOpen", [] { E::SettingOpen(); }, "setting_open", {}},
        {"SettingClose", [] { E::SettingClose(); }, "setting_close", {}},
        {"MusicTurnOn", [] { E::MusicTurnOn(); }, "music_turn_on", {}},
        {"MusicTurnOff", [] { E::MusicTurnOff(); }, "music_turn_off", {}},
        {"SoundTurnOn", [] { E::SoundTurnOn(); }, "sound_turn_on", {}},
        {"SoundTurnOff", [] { E::SoundTurnOff(); }, "sound_turn_off", {}},
        {"VibroTurnOn", [] { E::VibroTurnOn(); }, "vibro_turn_on", {}},
        {"VibroTurnOff", [] { E::VibroTurnOff(); }, "vibro_turn_off", {}},
        {"MoreGamesOpen", [] { E::MoreGamesOpen(); }, "more_games_open", {}},
        {"MoreGamesShown", [] { E::MoreGamesShown(); }, "more_games_shown", {}},
        {"RateReviewClick", [] { E::RateReviewClick(); }, "rate_review_click", {}},
        {"ContactUsOpen", [] { E::ContactUsOpen(); }, "contact_us_open", {}},
    };
}

// Built anew for each test, so both the hub and the journal start empty.
class AnalyticsEventsTest : public ::testing::Test {
protected:
    // Declared first, so it clears the hub before a test registers anything and, as members are
    // destroyed in reverse order, clears it again last.
    testing::AnalyticsReset reset;
    // The fakes hold a reference to this vector, so it may be cleared between steps but must
    // outlive the last call they receive.
    std::vector<AnalyticsCall> journal;
};

TEST_F(AnalyticsEventsTest, EachEventReachesTheServicesWithItsNameAndParameters) {
    Analytics::RegisterProvider(std::make_shared<FakeAnalyticsProvider>("a", journal));
    // Every case runs after one with parameters, so a set left over from an earlier event shows.
    const std::vector<VocabularyCase> cases = Vocabulary();
    // EXPECT rather than ASSERT in the loop lets the remaining rows run after a mismatch.
    for (const VocabularyCase& entry : cases) {
        SCOPED_TRACE(entry.operation);
        // Fills `level` and `levelId` first. If ItemClick then reused that set without emptying
        // it, its expected `{}` would not match.
        AnalyticsEvents::LevelStarted(99, "previous");
        // Must come after the decoy and before the case, or the journal would hold two calls where
        // one is expected.
        journal.clear();
        entry.send();
        // Comparing whole vectors also catches an event sent twice or not at all. `step` stays 0
        // and the thread is left out of the comparison.
        const std::vector<AnalyticsCall> expected = {{"a", "event", entry.eventName, entry.params}};
        EXPECT_EQ(journal, expected);
    }
}

TEST_F(AnalyticsEventsTest, LevelNamesAndErrorTextsPassUnchanged) {
    Analytics::RegisterProvider(std::make_shared<FakeAnalyticsProvider>("a", journal));
    // Holds quotes, a newline, a backslash and two accented letters as UTF-8 bytes. Escaping or
    // re-encoding on the way to the provider would change the string and fail the comparison.
    const std::string awkward = "Cats \"and\" dogs\n\\ \xC3\xA9t\xC3\xA9";
    AnalyticsEvents::Hint(awkward);
    AnalyticsEvents::ContentLoadError("");
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].params, (AnalyticsParams{{"levelId", awkward}}));
    // An empty error text is still sent: the key stays, with an empty string as its value.
    EXPECT_EQ(journal[1].params, (AnalyticsParams{{"error", std::string()}}));
}

}  // namespace
}  // namespace orvia
