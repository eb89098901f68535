/*
 * Checks the haptics player without needing a motor. The pulse of each haptic type is read
 * directly through a static call, and the playing tests look at the lines logged when no device is
 * found. On a machine that has a controller or haptic device those tests are skipped, since the
 * expected lines would not appear.
 */
#include "platform/SdlHaptics.h"

#include "content/Verbose.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "ui/Vibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

TEST(SdlHapticsTest, ImpactsGrowStrongerAndLongerFromLightToHeavy) {
    const auto light = SdlHaptics::PulseOf(HapticType::LightImpact);
    const auto medium = SdlHaptics::PulseOf(HapticType::MediumImpact);
    const auto heavy = SdlHaptics::PulseOf(HapticType::HeavyImpact);
    EXPECT_LT(light.Strength(), medium.Strength());
    EXPECT_LT(medium.Strength(), heavy.Strength());
    EXPECT_LT(light.lowFrequency, medium.lowFrequency);
    EXPECT_LT(medium.lowFrequency, heavy.lowFrequency);
    // Durations may be equal between neighbouring impacts, whereas strength has to grow strictly.
    EXPECT_LE(light.milliseconds, medium.milliseconds);
    EXPECT_LE(medium.milliseconds, heavy.milliseconds);
    // Notifications are felt as longer than any knock.
    for (HapticType notification : {HapticType::Success, HapticType::Warning, HapticType::Failure}) {
        EXPECT_GT(SdlHaptics::PulseOf(notification).milliseconds, heavy.milliseconds);
    }
    // Relies on the enum running from 0 without gaps and on SoftImpact being its last value; a
    // type added after it would not be checked until this bound is moved.
    for (int i = 0; i <= static_cast<int>(HapticType::SoftImpact); ++i) {
        const auto pulse = SdlHaptics::PulseOf(static_cast<HapticType>(i));
        SCOPED_TRACE(std::string(HapticTypeName(static_cast<HapticType>(i))));
        EXPECT_GT(pulse.milliseconds, 0u);
        EXPECT_GT(pulse.Strength(), 0.0f);
        EXPECT_LE(pulse.Strength(), 1.0f);
    }
}

TEST(SdlHapticsTest, WithoutADeviceAPulseIsOnlyLogged) {
    TestApplication app(540, 960);
    std::vector<std::string> lines;
    SdlHaptics haptics([&](std::string_view line) { lines.emplace_back(line); });
    if (haptics.ControllerCount() + haptics.HapticDeviceCount() > 0) {
        GTEST_SKIP() << "this machine has a haptic device";
    }
    // Drops whatever the constructor logged while looking for devices, so the comparison below
    // sees just the two pulses.
    lines.clear();
    haptics.Play(HapticType::MediumImpact, HapticFallback::None);
    // Asking for a regular vibration as fallback leads to the same line as asking for none.
    haptics.Play(HapticType::Failure, HapticFallback::RegularVibrate);
    EXPECT_EQ(lines, (std::vector<std::string>{"MediumImpact not played: no haptic device",
                                               "Failure not played: no haptic device"}));
}

TEST(SdlHapticsTest, TheGamesDefaultLogsThroughTheVibrationSwitch) {
    TestApplication app(540, 960);
    Vibration::Reset();
    // The cast gives access to the device counts, which decide whether the test can run here.
    auto* haptics = dynamic_cast<SdlHaptics*>(Vibration::Haptics());
    ASSERT_NE(haptics, nullptr);
    if (haptics->ControllerCount() + haptics->HapticDeviceCount() > 0) {
        // GTEST_SKIP leaves the test at once, so the reset at the end would not be reached.
        Vibration::Reset();
        GTEST_SKIP() << "this machine has a haptic device";
    }
    LogCapture log;
    Vibration::Vibrate(HapticType::MediumImpact);
    EXPECT_FALSE(log.Contains("not played")) << "quiet while the switch is off";

    Verbose::Vibration().SetVerbose(true);
    app.StepFrames(1);
    Vibration::Vibrate(HapticType::MediumImpact);
    // The switch is shared state. It goes off right after the pulse, before the check, so it does
    // not stay on for later tests.
    Verbose::Vibration().SetVerbose(false);
    EXPECT_TRUE(log.Contains("[Vibration] MediumImpact not played: no haptic device"));
    Vibration::Reset();
}

TEST(SdlHapticsTest, RefreshingTheDevicesKeepsWorking) {
    TestApplication app(540, 960);
    SdlHaptics haptics;
    // The counts are compared with themselves after the refresh, not with fixed numbers, so the
    // test also holds where devices are connected.
    const std::size_t controllers = haptics.ControllerCount();
    const std::size_t devices = haptics.HapticDeviceCount();
    haptics.RefreshDevices();
    EXPECT_EQ(haptics.ControllerCount(), controllers);
    EXPECT_EQ(haptics.HapticDeviceCount(), devices);
    app.StepFrames(2);  // hot-plug events, if SDL sends any, reopen the same devices
    // Nothing is expected of the result; the call has to get through after the devices were
    // reopened.
    haptics.Play(HapticType::Selection, HapticFallback::None);
}

}  // namespace
}  // namespace orvia
