/*
 * Tests the sound manager together with the Audio layer below it: volumes and their fades, the
 * binding to player settings, the reuse of effect sources, and random music. The base fixture
 * supplies the frame loop and the log, and time is counted in frames. SoundManager is static, so
 * each test starts with Init, which leaves the volumes at zero until they are set or the settings
 * are bound. Many checks look at both layers: SoundManager reports the volume aimed for at once,
 * while Audio reports the one heard, which gets there through a fade.
 */
#include "services/SoundManager.h"

#include "services/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::ToneClip;
using Clips = std::vector<std::shared_ptr<AudioClip>>;

// Adds game time to the base fixture. Run moves the loop forward and Now reads the time back from
// the same loop, so differences between two Now values can be compared with clip lengths.
class SoundManagerTest : public testing::SoundFixture {
protected:
    // Frames until `seconds` of game time have passed.
    void Run(double seconds) {
        // The cast drops any fraction of a nanosecond: 0.25 becomes 250,000,000.
        loop->RunFor(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
    }
    // Frames counted so far times the fixed length of a frame, in seconds.
    double Now() const { return loop->FrameCount() * std::chrono::duration<double>(test::TaskTestLoop::FrameDelta).count(); }
};

TEST_F(SoundManagerTest, VolumesCarryTheirModifiersAndFadeThereInHalfASecond) {
    struct Case {
        float musicModifier;
        float soundModifier;
        float music;
        float sound;
        float expectedMusic;
        float expectedSound;
    };
    const Case cases[] = {
        {0.7f, 0.5f, 1.0f, 1.0f, 0.7f, 0.5f},   // start-up's modifiers with everything on
        {0.7f, 0.5f, 0.5f, 0.0f, 0.35f, 0.0f},  // half the music, sounds off
        {1.0f, 1.0f, 0.3f, 0.8f, 0.3f, 0.8f},   // no modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.music) + " " + ::testing::PrintToString(c.sound));
        // Run again for each case: it brings the volumes back to zero, so every fade starts from
        // silence.
        SoundManager::Init(c.musicModifier, c.soundModifier);
        EXPECT_EQ(SoundManager::MusicVolume(), 0.0f) << "silent until the settings are bound";
        EXPECT_EQ(Audio::MusicVolume(), 0.0f);
        SoundManager::PlayMusic(ToneClip("theme.wav"));
        // Started while the sound volume is still zero, so this channel has to be carried along by
        // the fade and not just pick up its volume at the start.
        const int early = SoundManager::PlaySound(ToneClip("early.wav"));
        ASSERT_GE(early, 0);
        EXPECT_EQ(Audio::EffectiveEffectVolume(early), 0.0f);

        SoundManager::SetMusicVolume(c.music);
        SoundManager::SetSoundVolume(c.sound);
        // No frame has passed since the volumes were set, so these getters give the end of the
        // fade and not the level heard.
        EXPECT_NEAR(SoundManager::MusicVolume(), c.expectedMusic, 1e-6f);
        EXPECT_NEAR(SoundManager::SoundVolume(), c.expectedSound, 1e-6f);
        Run(0.25);
        EXPECT_NEAR(Audio::EffectiveMusicVolume(), c.expectedMusic / 2, 0.02f) << "halfway through the fade";
        EXPECT_NEAR(Audio::EffectiveEffectVolume(early), c.expectedSound / 2, 0.02f);
        // Together with the 0.25 s above this makes 0.55 s, just past the end of the half-second
        // fade.
        Run(0.3);
        EXPECT_NEAR(Audio::EffectiveMusicVolume(), c.expectedMusic, 1e-4f);
        EXPECT_NEAR(Audio::EffectiveEffectVolume(early), c.expectedSound, 1e-4f);

        // A sound started now starts at the volume, without a fade.
        const int later = SoundManager::PlaySound(ToneClip("later.wav"));
        ASSERT_GE(later, 0);
        EXPECT_NEAR(Audio::EffectiveEffectVolume(later), c.expectedSound, 1e-4f);
        // Clears both kinds of playback, so the next case starts with nothing left over from this
        // one.
        Audio::StopAllEffects();
        Audio::StopMusic();
    }
}

TEST_F(SoundManagerTest, StoredSettingsReachTheVolumesAndTheVibrationSwitch) {
    PreferenceStore::SetFloat("IsSound", 0.0f);  // sounds were turned off in an earlier run
    SoundManager::Init(SoundManager::GameMusicVolumeModifier, SoundManager::GameSoundVolumeModifier);
    std::vector<bool> vibration;
    // The counts are taken before binding and compared as differences, so observers from elsewhere
    // do not matter.
    const std::size_t musicObservers = PlayerGlobalSettings::MusicVolume().ObserverCount();
    const std::size_t vibrationObservers = PlayerGlobalSettings::IsVibration().ObserverCount();
    SoundManager::BindSettings([&](bool isOn) { vibration.push_back(isOn); });

    // The music setting is at its default of 1, times 0.7; the stored sound setting is 0, so its
    // modifier makes no difference.
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(SoundManager::SoundVolume(), 0.0f);
    // Binding calls the switch once straight away with the current value, so the caller need not
    // read the setting itself.
    EXPECT_EQ(vibration, std::vector<bool>{true});
    SoundManager::PlayMusic(ToneClip("theme.wav"));
    Run(0.55);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.7f, 1e-4f);

    // Music off in the settings: stored as 0 and faded out over half a second.
    PlayerGlobalSettings::MusicVolume().SetValue(0.0f);
    // The volume aimed for drops at once; only the level heard takes the half second, passing 0.35
    // midway.
    EXPECT_EQ(SoundManager::MusicVolume(), 0.0f);
    EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume", -1.0f), 0.0f);
    Run(0.25);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.35f, 0.02f);
    Run(0.3);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.0f, 1e-4f);

    // Sounds on again: one already playing rises with the fade to the effect volume.
    const int channel = SoundManager::PlaySound(ToneClip("click.wav"));
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Audio::EffectiveEffectVolume(channel), 0.0f);
    PlayerGlobalSettings::SoundVolume().SetValue(1.0f);
    EXPECT_FLOAT_EQ(SoundManager::SoundVolume(), 0.5f);
    Run(0.55);
    EXPECT_NEAR(Audio::EffectiveEffectVolume(channel), 0.5f, 1e-4f);

    PlayerGlobalSettings::IsVibration().SetValue(false);
    // One more call for the one change, after the call made by binding.
    EXPECT_EQ(vibration, (std::vector<bool>{true, false}));

    // Binding again replaces the observers (this time without a switch); shutting down removes them.
    SoundManager::BindSettings();
    // One observer more than before the first binding. Had the second binding added to the first,
    // the difference would be 2.
    EXPECT_EQ(PlayerGlobalSettings::MusicVolume().ObserverCount(), musicObservers + 1);
    // This binding was given no switch, so the earlier vibration observer is gone and none has
    // replaced it.
    EXPECT_EQ(PlayerGlobalSettings::IsVibration().ObserverCount(), vibrationObservers);
    SoundManager::Shutdown();
    EXPECT_EQ(PlayerGlobalSettings::MusicVolume().ObserverCount(), musicObservers);
    // With the observer removed this change must not reach the manager, whose volume stays at 1
    // and not 0.5.
    PlayerGlobalSettings::MusicVolume().SetValue(0.5f);
    EXPECT_EQ(SoundManager::MusicVolume(), 1.0f) << "no longer bound: still the default of a player never set up";
}

TEST_F(SoundManagerTest, EffectSourcesArePooledAndFreeAgainWithinHalfASecondOfTheirEnd) {
    SoundManager::Init(1.0f, 1.0f);
    SoundManager::SetSoundVolume(1.0f);
    // Init leaves one source ready, so the first sound needs no new one.
    EXPECT_EQ(SoundManager::IdleSourceCount(), 1u);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 0u);
    const auto clip = ToneClip("click.wav");

    // Two sounds in one frame take two sources: the idle one and a new one.
    const int first = SoundManager::PlaySound(clip);
    const int second = SoundManager::PlaySound(clip);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 2u);
    EXPECT_EQ(SoundManager::IdleSourceCount(), 0u);

    // Clean-up passes leave playing sources alone.
    Run(1.2);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 2u);

    Audio::StopAllEffects();
    const double ended = Now();
    EXPECT_TRUE(loop->RunUntil([] { return SoundManager::IdleSourceCount() == 2; }, 40));
    // A sound that ends just after a clean-up pass waits nearly a whole interval for the next one.
    // The extra 0.02 s allows for time moving in whole frames.
    EXPECT_LE(Now() - ended, SoundManager::CleanUpSeconds + 0.02);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 0u);

    // An idle source is reused rather than a new one made.
    SoundManager::PlaySound(clip);
    // The idle and active counts together give all sources: two here, where making a new one would
    // give three.
    EXPECT_EQ(SoundManager::IdleSourceCount() + SoundManager::ActiveSourceCount(), 2u);
}

// A channel number alone does not show that a sound is still playing, because Audio reuses
// numbers. The older source must be freed although its channel is busy again, and the newer sound
// must play on undisturbed.
TEST_F(SoundManagerTest, ASourceWhoseChannelWentToANewerSoundCountsAsFinished) {
    SoundManager::Init(1.0f, 1.0f);
    SoundManager::SetSoundVolume(1.0f);
    const auto clip = ToneClip("click.wav");
    const int older = SoundManager::PlaySound(clip);
    ASSERT_GE(older, 0);
    Audio::StopEffect(older);
    loop->Frame();
    // Before any clean-up pass, Audio hands the same channel to the next sound.
    const int newer = SoundManager::PlaySound(clip);
    ASSERT_EQ(newer, older);
    // Two sources are active on one channel: the older one has not been cleaned up yet, so it
    // could not be reused for the new sound.
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 2u);

    EXPECT_TRUE(loop->RunUntil([] { return SoundManager::IdleSourceCount() == 1; }, 40));
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 1u) << "only the newer sound is still playing";
    EXPECT_TRUE(Audio::IsEffectPlaying(newer));
}

// Single picks one track and loops it; All plays the whole list in one shuffled order that repeats
// without a new shuffle. Each case records what the music channel plays over two rounds of the
// list.
TEST_F(SoundManagerTest, RandomMusicPlaysOneTrackOrEveryTrackInAFixedShuffledCycle) {
    struct Case {
        const char* name;
        MusicRandomType type;
        int tracks;
    };
    const Case cases[] = {
        {"single of three", MusicRandomType::Single, 3},
        {"single of one", MusicRandomType::Single, 1},
        {"all of three", MusicRandomType::All, 3},
        {"all of two", MusicRandomType::All, 2},
    };
    for (const auto& [name, type, tracks] : cases) {
        SCOPED_TRACE(name);
        // The last case's music would hold the next list back.
        Audio::StopMusic();
        loop->Frame();
        SoundManager::Init(1.0f, 1.0f);
        // A fixed seed makes every run use the same order. The checks read that order from the
        // list and do not rely on a particular one.
        SoundManager::SetShuffleSeed(7);
        Clips clips;
        double lengths = 0.0;
        for (int i = 0; i < tracks; ++i) {
            // Each track is a second longer than the one before: three tracks last 2, 3 and 4 s. A
            // track cut short or played in another's place then shows up in the timing.
            clips.push_back(ToneClip("track" + std::to_string(i) + ".wav", 2.0 + i));
            lengths += 2.0 + i;
        }
        const Clips original = clips;
        SoundManager::PlayRandomMusic(clips, type);
        // The call shuffles the caller's list in place. Once no clip is found lost or doubled,
        // clips serves as the expected playing order below.
        EXPECT_TRUE(std::is_permutation(clips.begin(), clips.end(), original.begin(), original.end()));
        // A single looped track does not count as random music; only the cycling list does.
        EXPECT_EQ(SoundManager::IsRandomMusicPlaying(), type == MusicRandomType::All);

        // What the music channel plays, each time it changes, with the time it changed.
        std::vector<std::shared_ptr<AudioClip>> heard{Audio::CurrentMusic()};
        std::vector<double> changedAt{Now()};
        // Two full rounds and a second to spare: for three tracks 2 x 9 + 1 = 19 s.
        const double until = Now() + 2.0 * lengths + 1.0;
        while (Now() < until) {
            loop->Frame();
            // Only a change of clip is noted, so a track that repeats itself adds no entry. A
            // looped single therefore leaves one entry, and the All cases need at least two
            // tracks.
            if (Audio::CurrentMusic() != heard.back()) {
                heard.push_back(Audio::CurrentMusic());
                changedAt.push_back(Now());
            }
        }

        if (type == MusicRandomType::Single) {
            EXPECT_EQ(heard, Clips{clips.front()}) << "the first of the shuffled list, looped";
            continue;
        }
        // Guards the indexing below: three tracks need six entries.
        ASSERT_GE(heard.size(), 2u * clips.size());
        for (std::size_t i = 0; i < 2 * clips.size(); ++i) {
            SCOPED_TRACE(i);
            // The index wraps round the list: with three tracks, entry 4 must be clips[1] again.
            EXPECT_EQ(heard[i], clips[i % clips.size()]) << "the shuffled order, round and round";
            if (i > 0) {
                // Each track plays its length, and the next follows within a couple of frames.
                EXPECT_NEAR(changedAt[i] - changedAt[i - 1], heard[i - 1]->Length(), 0.04);
            }
        }
    }
}

// Single has no track to pick and throws to the caller. All returns normally and reports the
// problem in the log, so a caller cannot catch it.
TEST_F(SoundManagerTest, AnEmptyListFailsAsTheTypeSays) {
    SoundManager::Init(1.0f, 1.0f);
    Clips none;
    EXPECT_THROW(SoundManager::PlayRandomMusic(none, MusicRandomType::Single), std::invalid_argument);

    SoundManager::PlayRandomMusic(none, MusicRandomType::All);
    // A frame is stepped before the log is read, as the list may be handled after the call has
    // returned.
    loop->Frame();
    EXPECT_TRUE(log->Contains("The random music has no clips to play"));
    EXPECT_FALSE(SoundManager::IsRandomMusicPlaying());
}

// Every seed shuffles a new copy of the same list, so different results come from the seed alone.
TEST_F(SoundManagerTest, ShufflingPermutesTheListInPlace) {
    SoundManager::Init(1.0f, 1.0f);
    const Clips original{ToneClip("a.wav"), ToneClip("b.wav"), ToneClip("c.wav"), ToneClip("d.wav")};
    std::set<std::vector<std::string>> orders;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SoundManager::SetShuffleSeed(seed);
        Clips clips = original;
        SoundManager::PlayRandomMusic(clips, MusicRandomType::Single);
        ASSERT_TRUE(std::is_permutation(clips.begin(), clips.end(), original.begin(), original.end()));
        std::vector<std::string> names;
        for (const auto& clip : clips) {
            // Names stand in for the clips, so the set counts different orders by content.
            names.push_back(clip->Name());
        }
        orders.insert(names);
    }
    // Four clips have 24 possible orders. Five is a low bar, but a shuffle that ignored its seed
    // would give only one.
    EXPECT_GE(orders.size(), 5u) << "twenty shuffles of four give many orders";
}

// Follows one list through its states: waiting behind a theme, starting under a pause, resuming,
// and being ended by PlayMusic.
TEST_F(SoundManagerTest, AllWaitsForTheMusicPlayingAndAPauseHoldsOverTheNextTrack) {
    SoundManager::Init(1.0f, 1.0f);
    const auto theme = ToneClip("theme.wav");
    SoundManager::PlayMusic(theme);
    Clips clips{ToneClip("next.wav", 2.0)};
    SoundManager::PlayRandomMusic(clips, MusicRandomType::All);
    Run(3.0);
    EXPECT_EQ(Audio::CurrentMusic(), theme) << "the list waits while the music channel plays";

    // An advert pauses the music: the list goes on, but its track stays paused with it.
    SoundManager::SetMusicPause(true);
    // Paused music no longer holds the list back, so the list puts its track on the channel. The
    // pause must survive that change, or music would sound while everything else expects silence.
    loop->Frames(2);
    EXPECT_EQ(Audio::CurrentMusic(), clips.front());
    EXPECT_TRUE(Audio::IsMusicPaused());
    EXPECT_TRUE(SoundManager::IsMusicPaused());
    SoundManager::SetMusicPause(false);
    EXPECT_FALSE(Audio::IsMusicPaused());

    // PlayMusic ends the random music: its track plays on and on.
    const auto other = ToneClip("other.wav");
    SoundManager::PlayMusic(other);
    EXPECT_FALSE(SoundManager::IsRandomMusicPlaying());
    // Longer than the list's 2 s track, so a list that was still running would have had time to
    // show itself.
    Run(5.0);
    EXPECT_EQ(Audio::CurrentMusic(), other);

    // Nothing to play is silence.
    SoundManager::PlayMusic(nullptr);
    loop->Frame();
    EXPECT_FALSE(Audio::IsMusicPlaying());
}

TEST_F(SoundManagerTest, StartUpPlaysTheStoredBackgroundMusicAtTheStartUpVolumes) {
    Paths::SetResourcesDir({});
    SoundManager::Init(SoundManager::GameMusicVolumeModifier, SoundManager::GameSoundVolumeModifier);
    SoundManager::StartBackgroundMusic();
    // Bound after the music has started: the track begins at zero volume, and binding starts the
    // fade up to 1 x 0.7.
    SoundManager::BindSettings();

    const Clips& music = SoundStorage::Instance().BackgroundMusic();
    ASSERT_EQ(music.size(), 3u);
    EXPECT_TRUE(SoundManager::IsRandomMusicPlaying());
    // The list is read after the shuffle, so its front is the track that was started first.
    EXPECT_EQ(Audio::CurrentMusic(), music.front());
    Run(0.55);
    EXPECT_NEAR(Audio::EffectiveMusicVolume(), 0.7f, 1e-4f);
    // Played after the fade is over, so the click starts at its full 1 x 0.5.
    const int click = SoundManager::PlaySound(SoundStorage::Instance().ButtonClick());
    ASSERT_GE(click, 0);
    EXPECT_NEAR(Audio::EffectiveEffectVolume(click), 0.5f, 1e-4f);
    // Any error logged during start-up, such as from loading a clip, fails the test even when the
    // volumes are right.
    EXPECT_TRUE(log->Messages(spdlog::level::err).empty());
}

}  // namespace
}  // namespace orvia
