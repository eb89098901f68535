/*
 * Turns each game event into a fixed event name with at most two parameters of its own and hands
 * it to the analytics hub. The public methods choose the name and go through one of three helpers:
 * level number with level id, a single text, or nothing. The first two helpers refill one shared
 * set, while plain events use the hub's own cached set. Names reach the providers exactly as
 * spelled here, so a changed spelling arrives there as a different event.
 */
#include "analytics/AnalyticsEvents.h"

#include "analytics/Analytics.h"

#include <string>

namespace orvia {

using AnalyticsCore::Analytics;
using AnalyticsCore::AnalyticsParams;

// One set reused by the level and text events. It still holds the last event's parameters after a
// send, so whoever fills it must clear it first.
AnalyticsParams& AnalyticsEvents::Params() {
    static AnalyticsParams params;
    return params;
}

void AnalyticsEvents::SendLevelEvent(std::string_view eventName, std::int32_t level, std::string_view levelId) {
    AnalyticsParams& params = Params();
    // Without this, LevelStarted(3, "a") followed by LevelRestart(3, "a") would add "level" and
    // "levelId" a second time. The hub's extra parameters from the previous send are removed here
    // too.
    params.Clear();
    params.Add("level", level);
    // The set outlives this call, so the id goes in as a string of its own, not as a view of the
    // caller's text.
    params.Add("levelId", std::string(levelId));
    Analytics::SendCustomEvent(eventName, params);
}

// The key is chosen by the caller: Hint("a") sends "hint" with levelId = "a", while
// CategoryOpen("a") sends "categoryopen" with id = "a".
void AnalyticsEvents::SendTextEvent(std::string_view eventName, std::string_view key, std::string_view text) {
    AnalyticsParams& params = Params();
    params.Clear();
    params.Add(std::string(key), std::string(text));
    Analytics::SendCustomEvent(eventName, params);
}

// Leaves Params() untouched; the providers see only the hub's custom extra parameters, if there
// are some.
void AnalyticsEvents::SendPlainEvent(std::string_view eventName) { Analytics::SendCustomEvent(eventName); }

void AnalyticsEvents::CategoryOpen(std::string_view id) { SendTextEvent("categoryopen", "id", id); }

void AnalyticsEvents::LevelStarted(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("levelstarted", level, levelId);
}

// Carries the same parameters as LevelStarted, so only the event name tells a resumed level from a
// new one.
void AnalyticsEvents::LevelContinue(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("levelcontinue", level, levelId);
}

void AnalyticsEvents::LevelAchieved(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("levelachieved", level, levelId);
}

void AnalyticsEvents::UserLevelClosedUncomplete(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("userlevelcloseduncomplete", level, levelId);
}

void AnalyticsEvents::LevelRestart(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("levelrestart", level, levelId);
}

void AnalyticsEvents::Hint(std::string_view levelId) { SendTextEvent("hint", "levelId", levelId); }

void AnalyticsEvents::PromoHintUsed(std::string_view levelId) { SendTextEvent("promohintused", "levelId", levelId); }

void AnalyticsEvents::ItemClick() { SendPlainEvent("itemclick"); }

void AnalyticsEvents::MissClick() { SendPlainEvent("missclick"); }

// InterstitialAdStrategy::ShowIfReady passes the count of started levels as `level`, and calls
// this once the show has been started, not when it has finished.
void AnalyticsEvents::InterstitialShown(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("interstitialshown", level, levelId);
}

void AnalyticsEvents::AdsInterstitialLoadingLoaded() { SendPlainEvent("ads_interstitial_loading_loaded"); }

void AnalyticsEvents::AdsInterstitialClosed() { SendPlainEvent("ads_interstitial_closed"); }

void AnalyticsEvents::AdsRewardedLoadingStarted() { SendPlainEvent("ads_rewarded_loading_started"); }

void AnalyticsEvents::AdsRewardedShowed(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("ads_rewarded_showed", level, levelId);
}

void AnalyticsEvents::RewardedHintShown(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("rewarded_hint_shown", level, levelId);
}

void AnalyticsEvents::BannnerShown(std::int32_t level, std::string_view levelId) {
    SendLevelEvent("bannner_shown", level, levelId);
}

// The hub keeps no queue, so a provider has to be registered before this call to receive it.
void AnalyticsEvents::LoadingStart() { SendPlainEvent("loadingstart"); }

void AnalyticsEvents::RemoteConfigLoaded() { SendPlainEvent("remoteconfigloaded"); }

void AnalyticsEvents::LocalConfigLoaded() { SendPlainEvent("localconfigloaded"); }

void AnalyticsEvents::ContentPreloadingStart() { SendPlainEvent("contentpreloadingstart"); }

void AnalyticsEvents::LoadingComplete() { SendPlainEvent("loadingcomplete"); }

// The error text is passed on whole; nothing here shortens it or checks for an empty one.
void AnalyticsEvents::ContentLoadError(std::string_view error) { SendTextEvent("contentloaderror", "error", error); }

void AnalyticsEvents::GDPRShown() { SendPlainEvent("gdprshown"); }

void AnalyticsEvents::GDPRAccepted() { SendPlainEvent("gdpraccepted"); }

void AnalyticsEvents::GDPRTermsClick() { SendPlainEvent("gdprtermsclick"); }

void AnalyticsEvents::GDPRPolicyClick() { SendPlainEvent("gdprpolicyclick"); }

void AnalyticsEvents::GDPRPersonalizeOpen() { SendPlainEvent("gdprpersonalizeopen"); }

void AnalyticsEvents::GDPRAdvertising() { SendPlainEvent("gdpradvertising"); }

void AnalyticsEvents::SettingOpen() { SendPlainEvent("setting_open"); }

void AnalyticsEvents::SettingClose() { SendPlainEvent("setting_close"); }

// On and off are separate event names rather than one event with a parameter, so the caller picks
// the method that matches the new state. Sound and vibro work the same way.
void AnalyticsEvents::MusicTurnOn() { SendPlainEvent("music_turn_on"); }

void AnalyticsEvents::MusicTurnOff() { SendPlainEvent("music_turn_off"); }

void AnalyticsEvents::SoundTurnOn() { SendPlainEvent("sound_turn_on"); }

void AnalyticsEvents::SoundTurnOff() { SendPlainEvent("sound_turn_off"); }

void AnalyticsEvents::VibroTurnOn() { SendPlainEvent("vibro_turn_on"); }

void AnalyticsEvents::VibroTurnOff() { SendPlainEvent("vibro_turn_off"); }

void AnalyticsEvents::MoreGamesOpen() { SendPlainEvent("more_games_open"); }

void AnalyticsEvents::MoreGamesShown() { SendPlainEvent("more_games_shown"); }

void AnalyticsEvents::RateReviewClick() { SendPlainEvent("rate_review_click"); }

void AnalyticsEvents::ContactUsOpen() { SendPlainEvent("contact_us_open"); }

}  // namespace orvia
