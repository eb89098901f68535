#pragma once

#include "engine/audio/AudioClip.h"
#include "services/MusicRandomType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvia {

// The game's sound player over the engine's Audio: one music channel and a pool of effect
// sources. Every volume set is multiplied by its modifier (1 until Init; start-up uses 0.7 for
// music and 0.5 for sounds) and reached by a 0.5 s fade. Effects overlap freely: PlaySound takes
// an idle source or makes a new one, and a clean-up pass every 0.5 s of game time returns the
// sources whose sound has ended to the idle queue, so the pool only grows while all are busy.
//
// Music plays one clip in a loop (PlayMusic), or a list in a shuffled order that repeats
// (PlayRandomMusic with MusicRandomType::All), one clip after another for each clip's length.
// A pause set with SetMusicPause (adverts set it) holds across clip changes until it is cleared.
//
// Start-up calls Init(GameMusicVolumeModifier, GameSoundVolumeModifier), then
// StartBackgroundMusic() and BindSettings(...), which tie the stored volumes (and vibration) to
// the player. Both loops are MainThreadHelper routines, so they need its instance and stop when
// the application closes. Static; main thread only.
class SoundManager {
public:
    static constexpr float GameMusicVolumeModifier = 0.7f;
    static constexpr float GameSoundVolumeModifier = 0.5f;
    static constexpr float FadeSeconds = 0.5f;
    static constexpr float CleanUpSeconds = 0.5f;

    // Stores the modifiers, sets up the music channel and one idle source, both at volume 0, and
    // starts the clean-up pass. Calling it again starts over.
    static void Init(float musicVolumeModifier, float soundVolumeModifier);
    static bool IsInitialized();

    // The volumes as set, times their modifiers (so 0.7 after SetMusicVolume(1) at start-up).
    static float MusicVolume();
    static void SetMusicVolume(float volume);
    static float SoundVolume();
    static void SetSoundVolume(float volume);

    // Stops the random music and loops `clip` on the music channel; nothing plays for a null clip.
    static void PlayMusic(std::shared_ptr<AudioClip> clip);
    // Stops the random music and shuffles `clips` in place. Single then loops the first clip
    // (an empty list throws std::invalid_argument); All starts the random music over the list,
    // once the music channel has stopped playing or been paused (an empty list fails that
    // routine, which is logged).
    static void PlayRandomMusic(std::vector<std::shared_ptr<AudioClip>>& clips, MusicRandomType type);
    static bool IsRandomMusicPlaying();
    static void SetMusicPause(bool isPaused);
    static bool IsMusicPaused();

    // Plays `clip` once at the sound volume. Returns the Audio effect channel, or -1 when
    // nothing plays (no clip, no device, an undecodable clip).
    static int PlaySound(const std::shared_ptr<AudioClip>& clip);
    static std::size_t IdleSourceCount();
    static std::size_t ActiveSourceCount();

    // Start-up: plays SoundStorage's BackgroundMusic with MusicRandomType::All.
    static void StartBackgroundMusic();
    // Start-up: registers observers on the stored MusicVolume and SoundVolume (called at once
    // with the stored values, then on every change) that set this player's volumes, and on
    // IsVibration that calls `vibrationSwitch` (the haptics on/off switch) when one is given.
    // Binding again replaces the earlier observers.
    static void BindSettings(std::function<void(bool)> vibrationSwitch = {});

    // Pins the shuffles to a seed (tests); otherwise they are seeded from the device's entropy.
    static void SetShuffleSeed(std::uint32_t seed);

    // Stops both loops, removes the setting observers and forgets the sources and modifiers;
    // Audio keeps what it plays. For tests and exit; call it before PlayerGlobalSettings::Unload.
    static void Shutdown();
};

}  // namespace orvia
