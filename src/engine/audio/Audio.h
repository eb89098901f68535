#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"

#include <memory>
#include <string>

namespace orvia {

// The sound output on SDL_mixer: one music channel and a pool of effect channels that grows when
// every channel is busy. Init never fails the game: without an audio device it falls back to SDL's
// "dummy" driver, logging one warning, and everything goes on silently. Volumes are 0..1; fades
// are linear and advance with game time, so they stop while the game is paused. Once per frame, on
// FrameEvents::EarlyUpdate, fades advance, finished channels release their clips, and a music end
// the mixer reported from its audio thread is raised as MusicFinished on the main thread. The
// application calls Init at start-up, OnApplicationPause on pause and resume, Shutdown at exit.
// Main thread only.
class Audio {
public:
    enum class Loop { Once, Forever };

    static constexpr int InitialEffectChannels = 8;
    static constexpr int MaxEffectChannels = 64;

    // Opens the device (or the dummy one). True when sound can be mixed, which is every case but
    // a machine where even the dummy driver fails; calls then do nothing.
    static bool Init();
    static void Shutdown();
    static bool IsInitialized();
    static bool IsOpen();
    // SDL's name for the driver in use ("pulseaudio", "dummy"), empty when closed.
    static std::string DriverName();

    // Pauses everything that plays while the application is in the background.
    static void OnApplicationPause(bool isPaused);

    // Replaces whatever the music channel plays (without raising MusicFinished) and clears a
    // pause set by SetMusicPaused. The fade-in starts from silence.
    static void PlayMusic(std::shared_ptr<AudioClip> clip, Loop loop = Loop::Forever, float fadeInSeconds = 0.0f);
    // Fades the music out, then stops it; MusicFinished follows on the next frame.
    static void StopMusic(float fadeOutSeconds = 0.0f);
    static void SetMusicVolume(float volume, float fadeSeconds = 0.0f);
    // The volume set last (the target of a running fade).
    static float MusicVolume();
    // What the mixer plays at right now: the volume times any fade-in or fade-out, in 0..1.
    static float EffectiveMusicVolume();
    static void SetMusicPaused(bool isPaused);
    static bool IsMusicPaused();
    // True from PlayMusic until the clip ends or is stopped, paused or not.
    static bool IsMusicPlaying();
    static std::shared_ptr<AudioClip> CurrentMusic();
    // Raised on the main thread after the music channel fell silent: the clip ended or was stopped.
    static Event<>& MusicFinished();

    // Starts the clip once on an idle effect channel. Returns the channel, or -1 when the clip
    // cannot play (closed device, undecodable clip, every channel of the maximum busy). A channel
    // number is reused once its sound has ended.
    static int PlayEffect(std::shared_ptr<AudioClip> clip, float volume = 1.0f);
    static bool IsEffectPlaying(int channel);
    static void SetEffectVolume(int channel, float volume, float fadeSeconds = 0.0f);
    // What the mixer plays the channel at right now (its volume times the effects volume).
    static float EffectiveEffectVolume(int channel);
    static void StopEffect(int channel, float fadeOutSeconds = 0.0f);
    // Holds a playing channel where it is (a video waiting for the player) and lets it go on.
    static void SetEffectPaused(int channel, bool isPaused);
    static void StopAllEffects(float fadeOutSeconds = 0.0f);
    // Scales every effect channel, playing or not.
    static void SetEffectsVolume(float volume, float fadeSeconds = 0.0f);
    static float EffectsVolume();
    static int EffectChannelCount();
};

}  // namespace orvia
