#pragma once

#include "analytics/AnalyticsParams.h"

#include <cstdint>
#include <string_view>

namespace orvia {

// The game's analytics vocabulary: one operation per event, with the event's name and parameter
// keys exactly as the services receive them. Every analytics report of the game goes through
// here, never through the hub directly.
//
// Where an event takes `level`, pass the number of levels the player has started so far
// (DataMap::StartedLevelsCount()); `levelId` is the level's Name.
//
// Each operation empties Params, fills it and hands it to the hub (AnalyticsCore::Analytics),
// which adds its extra parameters and passes it to every provider; events without parameters go
// out with an empty set. Exceptions from the hub pass through (see Analytics).
//
// Static; main thread only (Params is one shared set).
class AnalyticsEvents {
public:
    // The set every event with parameters is sent with; providers copy what they keep.
    static AnalyticsCore::AnalyticsParams& Params();

    // Catalogue and level play.
    static void CategoryOpen(std::string_view id);
    static void LevelStarted(std::int32_t level, std::string_view levelId);
    static void LevelContinue(std::int32_t level, std::string_view levelId);
    static void LevelAchieved(std::int32_t level, std::string_view levelId);
    static void UserLevelClosedUncomplete(std::int32_t level, std::string_view levelId);
    static void LevelRestart(std::int32_t level, std::string_view levelId);
    static void Hint(std::string_view levelId);
    static void PromoHintUsed(std::string_view levelId);
    static void ItemClick();
    static void MissClick();

    // Advertising.
    static void InterstitialShown(std::int32_t level, std::string_view levelId);
    static void AdsInterstitialLoadingLoaded();
    static void AdsInterstitialClosed();
    // Sent when a rewarded video has finished loading, whatever the name says.
    static void AdsRewardedLoadingStarted();
    static void AdsRewardedShowed(std::int32_t level, std::string_view levelId);
    static void RewardedHintShown(std::int32_t level, std::string_view levelId);
    // Three n, as the services have always received it.
    static void BannnerShown(std::int32_t level, std::string_view levelId);

    // Loading flow and content.
    static void LoadingStart();
    static void RemoteConfigLoaded();
    static void LocalConfigLoaded();
    static void ContentPreloadingStart();
    static void LoadingComplete();
    static void ContentLoadError(std::string_view error);

    // Consent.
    static void GDPRShown();
    static void GDPRAccepted();
    static void GDPRTermsClick();
    static void GDPRPolicyClick();
    static void GDPRPersonalizeOpen();
    static void GDPRAdvertising();

    // Settings popup.
    static void SettingOpen();
    static void SettingClose();
    static void MusicTurnOn();
    static void MusicTurnOff();
    static void SoundTurnOn();
    static void SoundTurnOff();
    static void VibroTurnOn();
    static void VibroTurnOff();
    static void MoreGamesOpen();
    static void MoreGamesShown();
    static void RateReviewClick();
    static void ContactUsOpen();

private:
    static void SendLevelEvent(std::string_view eventName, std::int32_t level, std::string_view levelId);
    static void SendTextEvent(std::string_view eventName, std::string_view key, std::string_view text);
    static void SendPlainEvent(std::string_view eventName);
};

}  // namespace orvia
