#pragma once

#include "ads/AdsProjectSettings.h"
#include "ads/Advertisement.h"
#include "analytics/Analytics.h"
#include "content/Verbose.h"
#include "save/SaveTestSupport.h"
#include "services/SoundManager.h"
#include "support/FakeAdsSdk.h"
#include "support/JournalAnalytics.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvia::testing {

// The advertising side on a scripted ad network: the saved-state fixture (frames on a fake clock,
// settings, a readable log), a FakeAdsSdk handed to Advertisement, analytics written to a journal,
// and the ad units of the shipped AdsProjectSettings. Everything the hub and the music keep is
// put back afterwards.
class AdsFixture : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        Advertisement::Reset();
        Advertisement::SetSdk(sdk);
        AnalyticsCore::Analytics::Reset();
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<test::JournalAnalytics>(journal));
        Verbose::Ads().SetVerbose(true);
    }

    void TearDown() override {
        Verbose::Ads().SetVerbose(false);
        Advertisement::Reset();
        SoundManager::SetMusicPause(false);
        AnalyticsCore::Analytics::Reset();
        SaveFixture::TearDown();
    }

    static const AdsPlatformSettings& Units() { return AdsProjectSettings::Instance().PlatformSettings(); }

    // Init, and frames until the network's start-up step has run and the strategies' loops have
    // taken their first step, which runs on a worker (a busy machine may run it late). From there
    // on a loop lives on the main thread and the clock, so a span of clock time asks for a unit
    // the same number of times on any machine.
    void StartAds() {
        Advertisement::Init();
        ASSERT_TRUE(loop->Settle([] { return Advertisement::IsInited(); }, 10000)) << "the start-up step never ran";
        ASSERT_TRUE(loop->FinishPoolWork()) << "the strategies' first step never ran";
    }

    void RunFor(std::chrono::nanoseconds span) { loop->RunFor(span); }
    // Whether `done` holds once `span` more has passed: time limits fire on the timer thread and
    // the pool, so the frames after the clock has moved wait for them without moving it further.
    bool PassedAfter(std::chrono::nanoseconds span, const std::function<bool()>& done) {
        loop->RunFor(span);
        return loop->Settle(done);
    }

    int Reported(const std::string& line) const { return static_cast<int>(std::count(journal.begin(), journal.end(), line)); }

    std::shared_ptr<test::FakeAdsSdk> sdk = std::make_shared<test::FakeAdsSdk>();
    std::vector<std::string> journal;
};

}  // namespace orvia::testing
