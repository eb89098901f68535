#include "ui/Vibration.h"

#include "engine/core/FrameEvents.h"
#include "platform/SdlHaptics.h"
#include "support/FakeHaptics.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvia {
namespace {

using test::FakeHaptics;
using test::TestApplication;
using Call = FakeHaptics::Call;

class VibrationTest : public ::testing::Test {
protected:
    VibrationTest() {
        Vibration::Reset();
        Vibration::SetHaptics(FakeHaptics::Install(played));
    }
    ~VibrationTest() override { Vibration::Reset(); }

    TestApplication app{540, 960};
    std::shared_ptr<FakeHaptics::Record> played = std::make_shared<FakeHaptics::Record>();
};

TEST_F(VibrationTest, EachTypePlaysAtMostOncePerFrame) {
    Vibration::Vibrate(HapticType::MediumImpact);
    Vibration::Vibrate(HapticType::MediumImpact, HapticFallback::RegularVibrate);
    Vibration::Vibrate(HapticType::LightImpact, HapticFallback::RegularVibrate);
    Vibration::Vibrate(HapticType::Failure);
    EXPECT_EQ(*played, (FakeHaptics::Record{{HapticType::MediumImpact, HapticFallback::None},
                                            {HapticType::LightImpact, HapticFallback::RegularVibrate},
                                            {HapticType::Failure, HapticFallback::None}}));
    app.StepFrames(1);
    Vibration::Vibrate(HapticType::MediumImpact, HapticFallback::RegularVibrate);
    ASSERT_EQ(played->size(), 4u);
    EXPECT_EQ(played->back(), (Call{HapticType::MediumImpact, HapticFallback::RegularVibrate}));
}

TEST_F(VibrationTest, ATapInTheVeryNextFrameStillPulses) {
    // Taps are handled at the start of a frame, before the frame's updates: a pulse from there
    // in each of three frames in a row plays three times.
    const SubscriptionId id = FrameEvents::Input().Subscribe([] { Vibration::Vibrate(HapticType::MediumImpact); });
    app.StepFrames(3);
    FrameEvents::Input().Unsubscribe(id);
    EXPECT_EQ(played->size(), 3u);
}

TEST_F(VibrationTest, NothingPlaysWhileSwitchedOff) {
    Vibration::SetIsEnabled(false);
    EXPECT_FALSE(Vibration::IsEnabled());
    Vibration::Vibrate(HapticType::HeavyImpact);
    EXPECT_TRUE(played->empty());

    // Switched back on in the same frame, the type was never played, so it plays now.
    Vibration::SetIsEnabled(true);
    Vibration::Vibrate(HapticType::HeavyImpact);
    EXPECT_EQ(played->size(), 1u);
}

TEST_F(VibrationTest, WithoutInstalledHapticsTheSdlOnesAreUsed) {
    Vibration::SetHaptics(nullptr);
    EXPECT_NE(dynamic_cast<SdlHaptics*>(Vibration::Haptics()), nullptr);
    Vibration::Vibrate(HapticType::Selection);  // plays on whatever SDL has, or logs
    EXPECT_TRUE(played->empty());
}

}  // namespace
}  // namespace orvia
