/*
 * Runs the static Audio service on SDL's dummy driver with WAV clips built in memory, and checks
 * channels, volumes, fades, streaming and end-of-music reports. The fixture puts a fake clock
 * behind Time, so fades move when a test steps a frame, while the dummy device plays on in real
 * time. A step advances the clock, begins a Time frame and raises the early-update event, and the
 * tests look at Audio after it. Audio, Time and the driver variable are process-wide: each test
 * calls Init itself, and the teardown puts all three back.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Clock.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Time.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace orvia {
namespace {

using namespace std::chrono_literals;

// A mono 16-bit PCM WAV file of a quiet tone.
std::string MakeWav(float seconds, int rate = 22050) {
    // At the default rate, 2 s gives 44100 samples, which at two bytes each is 88200 data bytes.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = samples * 2;
    std::string wav;
    // WAV numbers are little-endian, so the low byte goes out first whatever the host's byte
    // order.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus the samples.
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample frame and bits per sample; the three must agree, as
    // players seek and time by them.
    put32(static_cast<std::uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The peak of 800 is about 2% of full scale. The value passes through the signed type
        // first, because converting a negative floating-point number straight to an unsigned one
        // is undefined.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(800 * std::sin(i * 0.05))));
    }
    return wav;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the variable when audio starts, so it has to be set before Init; a test can
        // still override it in between.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        Time::SetClock(&clock);
    }
    void TearDown() override {
        Audio::Shutdown();
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        Time::SetPaused(false);
        // The clock is a member of the fixture and dies with it, so Time has to drop its pointer
        // here, after Audio has shut down.
        Time::SetClock(nullptr);
    }

    // The clock moves before the frame begins, so that the frame's delta is this span by the time
    // the early-update listeners run.
    void StepFrame(std::chrono::milliseconds span = 100ms) {
        clock.Advance(span);
        Time::BeginFrame();
        FrameEvents::EarlyUpdate().Invoke();
    }
    void StepFor(std::chrono::milliseconds total) {
        // Runs whole 100 ms frames and rounds up: 250 ms would take three.
        for (auto passed = 0ms; passed < total; passed += 100ms) {
            StepFrame();
        }
    }
    // Long enough that no test outlives it on the dummy device, which plays in real time.
    std::shared_ptr<AudioClip> LongClip(const char* name = "tone.wav") {
        // The low rate keeps 30 s down to about 480 KB. Each call makes a new clip.
        return AudioClip::FromBytes(name, MakeWav(30.0f, 8000));
    }

    FakeClock clock;
};

TEST_F(AudioTest, OpensOnTheDummyDriver) {
    ASSERT_TRUE(Audio::Init());
    EXPECT_TRUE(Audio::IsOpen());
    EXPECT_EQ(Audio::DriverName(), "dummy");
    EXPECT_EQ(Audio::EffectChannelCount(), Audio::InitialEffectChannels);
}

TEST_F(AudioTest, WithoutAUsableDeviceItGoesOnSilentlyWithOneWarning) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;

    // Init succeeds even so: it falls back to the dummy driver, and the game gets channels as
    // usual.
    ASSERT_TRUE(Audio::Init());
    EXPECT_EQ(Audio::DriverName(), "dummy");
    const auto warnings = log.Messages(spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("[Audio] No audio device"), std::string::npos) << warnings[0];
    EXPECT_GE(Audio::PlayEffect(LongClip()), 0);

    // A second start after shutting down does not stay stuck on the forced driver.
    Audio::Shutdown();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::Init());
    // The log still holds the first start's warning, so a count of one means the second start
    // added none.
    EXPECT_EQ(log.Messages(spdlog::level::warn).size(), 1u);
}

TEST_F(AudioTest, AGeneratedWavPlaysOnAnEffectChannelAndFadesOut) {
    ASSERT_TRUE(Audio::Init());
    auto clip = AudioClip::FromBytes("click.wav", MakeWav(2.0f));
    EXPECT_NEAR(clip->Length(), 2.0f, 0.01f);

    const int channel = Audio::PlayEffect(LongClip(), 0.5f);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Audio::IsEffectPlaying(channel));
    // A volume of -1 only reads the current one. SDL_mixer's full volume is 128, so 0.5 reads as
    // 64.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);

    // The effects volume scales the channel, and its fade moves with game time.
    Audio::SetEffectsVolume(0.5f, 1.0f);
    StepFor(500ms);
    // Halfway from 1 to 0.5 the effects volume is 0.75, and the channel's own 0.5 makes that
    // 0.375. At the end of the fade it is 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Audio::EffectiveEffectVolume(channel), 0.375f, 0.01f);
    Time::SetPaused(true);
    StepFor(2000ms);
    EXPECT_NEAR(Audio::EffectiveEffectVolume(channel), 0.375f, 0.01f) << "paused game time holds fades";
    Time::SetPaused(false);
    StepFor(500ms);
    EXPECT_NEAR(Audio::EffectiveEffectVolume(channel), 0.25f, 0.01f);

    Audio::StopEffect(channel, 0.5f);
    StepFor(300ms);
    EXPECT_TRUE(Audio::IsEffectPlaying(channel));
    // Before the stop the channel stood at 0.25 * 128 = 32, so anything lower shows the fade under
    // way. The channel is released only when the half second has run out, which the next 300 ms
    // pass.
    EXPECT_LT(Mix_Volume(channel, -1), 32);
    StepFor(300ms);
    EXPECT_FALSE(Audio::IsEffectPlaying(channel));
}

TEST_F(AudioTest, EffectChannelsGrowWhenAllAreBusyAndAreReusedOnceFree) {
    ASSERT_TRUE(Audio::Init());
    auto clip = LongClip();
    std::set<int> channels;
    // One request more than there are channels, while all the earlier ones still play. The set
    // drops repeats, so its size proves that no playing channel was taken over.
    for (int i = 0; i < Audio::InitialEffectChannels + 1; ++i) {
        channels.insert(Audio::PlayEffect(clip));
    }
    EXPECT_EQ(channels.size(), static_cast<std::size_t>(Audio::InitialEffectChannels + 1));
    EXPECT_EQ(*channels.begin(), 0);
    EXPECT_GT(Audio::EffectChannelCount(), Audio::InitialEffectChannels);

    Audio::StopAllEffects();
    StepFrame();
    EXPECT_EQ(Audio::PlayEffect(clip), 0);
}

TEST_F(AudioTest, ClipsThatAreNotSoundPlayNowhere) {
    ASSERT_TRUE(Audio::Init());
    LogCapture log;
    // The bytes start with the Ogg marker, so it takes a real decode to refuse them. The failure
    // is logged under the clip's name and gives channel -1, as a null clip does.
    auto broken = AudioClip::FromBytes("broken.ogg", "OggS but not really");
    EXPECT_EQ(Audio::PlayEffect(broken), -1);
    EXPECT_TRUE(log.Contains("broken.ogg"));
    Audio::PlayMusic(broken);
    EXPECT_FALSE(Audio::IsMusicPlaying());
    EXPECT_EQ(Audio::PlayEffect(nullptr), -1);
}

TEST_F(AudioTest, MusicFadesInWithGameTimeAndItsEndIsRaisedOnTheMainThread) {
    ASSERT_TRUE(Audio::Init());
    Audio::SetMusicVolume(0.8f);
    int finished = 0;
    std::thread::id raisedOn;
    // Declared after the two variables it writes, so it unsubscribes before they go out of scope
    // and before the teardown stops the music.
    ScopedSubscription<> subscription(Audio::MusicFinished(), [&] {
        ++finished;
        raisedOn = std::this_thread::get_id();
    });

    Audio::PlayMusic(LongClip("theme.wav"), Audio::Loop::Forever, 1.0f);
    ASSERT_TRUE(Audio::IsMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    StepFor(500ms);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.4f, 0.01f);
    // Halfway to 0.8 is 0.4, and 0.4 * 128 = 51.2; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(Mix_VolumeMusic(-1), 51, 1);
    StepFor(600ms);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.8f, 0.01f);

    // Replacing the clip is not an end.
    Audio::PlayMusic(LongClip("second.wav"));
    StepFrame();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Audio::CurrentMusic()->Name(), "second.wav");

    Audio::StopMusic(0.5f);
    StepFor(300ms);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(Audio::IsMusicPlaying());
    StepFor(300ms);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
    EXPECT_FALSE(Audio::IsMusicPlaying());
    EXPECT_EQ(Audio::CurrentMusic(), nullptr);

    // Stopping at once still reports through the frame, not from inside the call.
    Audio::PlayMusic(LongClip("third.wav"), Audio::Loop::Once);
    Audio::StopMusic();
    EXPECT_EQ(finished, 1);
    StepFrame();
    EXPECT_EQ(finished, 2);
}

TEST_F(AudioTest, ALongClipStreamsFromItsFileWhileAShortOneIsReadAtOnce) {
    ASSERT_TRUE(Audio::Init());
    testing::TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load opens it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return AudioClip::Load(folder / name);
    };
    auto music = write("long.wav", MakeWav(40.0f));
    auto click = write("click.wav", MakeWav(0.5f));
    ASSERT_TRUE(music && click);
    EXPECT_TRUE(music->IsStreamedFromFile());
    // A streamed clip holds no bytes in memory; these 40 s would be about 1.8 MB.
    EXPECT_EQ(music->ByteSize(), 0u);
    EXPECT_FALSE(click->IsStreamedFromFile());

    EXPECT_NEAR(music->Length(), 40.0f, 0.05f);
    Audio::PlayMusic(music);
    EXPECT_TRUE(Audio::IsMusicPlaying());
    // The same file also decodes whole when it is asked for as an effect.
    EXPECT_GE(Audio::PlayEffect(music), 0);
    EXPECT_GE(Audio::PlayEffect(click), 0);
    EXPECT_EQ(AudioClip::Load(folder / "missing.wav"), nullptr);
}

TEST_F(AudioTest, PausedMusicStaysOnTheChannelUntilResumed) {
    ASSERT_TRUE(Audio::Init());
    Audio::PlayMusic(LongClip());
    Audio::SetMusicPaused(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // The application's pause and the game's own are separate reasons for silence, and ending one
    // must not lift the other.
    Audio::OnApplicationPause(true);
    Audio::OnApplicationPause(false);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "returning to the foreground keeps the game's own pause";
    Audio::SetMusicPaused(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(Audio::IsMusicPlaying());
}

}  // namespace
}  // namespace orvia
