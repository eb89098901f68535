/*
 * Plays one music clip and a growing set of sound effects through SDL_mixer. Audio's static
 * methods change one shared state and pass the results to the mixer, while Update, subscribed to
 * the early frame event by Init, moves the fades, halts what has faded out and releases finished
 * clips. Entry i of the channel list describes mixer channel i. The audio thread touches only the
 * atomic musicEnded flag; the rest has no lock and belongs to the thread that runs the frames.
 * Without a device the state stays closed: play calls do nothing, though volumes are still
 * remembered.
 */
#include "engine/audio/Audio.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace orvia {

namespace {

// A value moving linearly towards a target over a span of game time.
struct Ramp {
    float value = 1.0f;
    float from = 1.0f;
    float to = 1.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;

    // Starts from the current value, so a new fade in the middle of another one does not jump.
    // Zero or negative seconds set the target at once.
    void Start(float target, float seconds) {
        if (seconds <= 0.0f) {
            Set(target);
            return;
        }
        from = value;
        to = target;
        duration = seconds;
        elapsed = 0.0f;
    }
    // Zero duration makes IsRunning false, so Step leaves the value alone.
    void Set(float target) {
        value = from = to = target;
        duration = elapsed = 0.0f;
    }
    bool IsRunning() const { return duration > 0.0f && elapsed < duration; }
    // True while the value moved.
    bool Step(float delta) {
        if (!IsRunning()) {
            return false;
        }
        // Capped at the duration, so a long frame cannot overshoot. From 1 to 0 over 0.5 s, a step
        // of 0.1 s gives 0.8. The end takes `to` itself, free of rounding.
        elapsed = std::min(elapsed + delta, duration);
        value = elapsed >= duration ? to : from + (to - from) * (elapsed / duration);
        return true;
    }
};

struct EffectChannel {
    // Kept while the mixer plays its data; null marks the entry as free for Update.
    std::shared_ptr<AudioClip> clip;
    Ramp volume;
    // Fading out to a halt: Update halts the channel when the volume ramp ends.
    bool isStopping = false;
    // Held by SetEffectPaused: stays paused when the application comes back.
    bool isPaused = false;
};

struct State {
    // The frame event must outlive this state at exit, so it is constructed first.
    State() { FrameEvents::EarlyUpdate(); }

    // True after Init even if no device opened, so that later calls do not try again before
    // Shutdown.
    bool isInitialized = false;
    bool isOpen = false;
    // Set when this code started SDL's audio subsystem; Shutdown leaves one that was already
    // running alone.
    bool ownsSubsystem = false;
    bool forcedDummy = false;
    // Kept apart from isMusicPaused: music sounds only when neither is set, so returning to the
    // application does not resume music that the game paused.
    bool isAppPaused = false;
    SubscriptionId frameSubscription = 0;

    std::shared_ptr<AudioClip> music;
    // The lasting setting, separate from musicFade, which serves only the fade-in and fade-out of
    // a clip. The two are multiplied, so stopping a clip does not lose the setting.
    Ramp musicVolume;
    Ramp musicFade;
    bool isStoppingMusic = false;
    bool isMusicPaused = false;
    Event<> musicFinished;

    std::vector<EffectChannel> channels;
    Ramp effectsVolume;
};

State& GetState() {
    static State state;
    return state;
}

// Set by the mixer from its audio thread (or from inside Mix_HaltMusic); read by the frame poll.
std::atomic<bool> musicEnded{false};

// Only sets a flag, because it may run on the audio thread; Update does the releasing and the
// event on the frame's thread.
void SDLCALL OnMusicEnded() { musicEnded.store(true); }

// Maps 0..1 to the mixer's 0..128 with rounding: 0.3 gives 38.4, so 38.
int ToMixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool IsValidChannel(const State& state, int channel) {
    return state.isOpen && channel >= 0 && channel < static_cast<int>(state.channels.size());
}

float EffectiveMusic(const State& state) {
    return std::clamp(state.musicVolume.value * state.musicFade.value, 0.0f, 1.0f);
}

// A channel at 0.5 under an effects volume of 0.5 plays at 0.25.
float EffectiveEffect(const State& state, const EffectChannel& channel) {
    return std::clamp(channel.volume.value * state.effectsVolume.value, 0.0f, 1.0f);
}

void ApplyMusicVolume(const State& state) {
    if (state.isOpen) {
        Mix_VolumeMusic(ToMixVolume(EffectiveMusic(state)));
    }
}

void ApplyMusicPause(const State& state) {
    if (!state.isOpen || !state.music) {
        return;
    }
    if (state.isMusicPaused || state.isAppPaused) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void ReleaseChannel(EffectChannel& channel) {
    channel.clip.reset();
    channel.isStopping = false;
    channel.isPaused = false;
}

bool OpenDevice() {
    // Frequency and channel count may differ on devices that refuse ours; the mixer converts.
    return Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024, nullptr,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) == 0;
}

// Tries SDL's silent driver, so that clips still run and end although nothing is heard.
bool StartDummyDriver(State& state) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    state.forcedDummy = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        // A running subsystem keeps the driver it started with, so it has to be restarted to
        // change it.
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") != 0) {
            return false;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        state.ownsSubsystem = true;
    }
    return OpenDevice();
}

void Update() {
    State& state = GetState();
    if (!state.isOpen) {
        return;
    }
    const float delta = Time::DeltaTime();

    // The single | makes both ramps advance; || would hold the second one back while the first is
    // moving.
    const bool musicMoved = state.musicVolume.Step(delta) | state.musicFade.Step(delta);
    if (musicMoved) {
        ApplyMusicVolume(state);
    }
    // The fade-out has reached zero. Halting sets musicEnded through the hook, so the block at the
    // end of this same call releases the clip.
    if (state.isStoppingMusic && !state.musicFade.IsRunning()) {
        state.isStoppingMusic = false;
        Mix_HaltMusic();
    }

    const bool isMasterMoving = state.effectsVolume.Step(delta);
    for (int index = 0; index < static_cast<int>(state.channels.size()); ++index) {
        EffectChannel& channel = state.channels[index];
        if (!channel.clip) {
            continue;
        }
        // The sound ended by itself. A paused channel still counts as playing, so its clip is
        // kept.
        if (Mix_Playing(index) == 0) {
            ReleaseChannel(channel);
            continue;
        }
        // Step stands first, so that the channel's own fade advances even while the master volume
        // is moving.
        if (channel.volume.Step(delta) || isMasterMoving) {
            Mix_Volume(index, ToMixVolume(EffectiveEffect(state, channel)));
        }
        if (channel.isStopping && !channel.volume.IsRunning()) {
            Mix_HaltChannel(index);
            ReleaseChannel(channel);
        }
    }

    // The flag is taken in any case, but counts only if a clip is held and the mixer is really
    // idle.
    if (musicEnded.exchange(false) && state.music && Mix_PlayingMusic() == 0) {
        state.music.reset();
        state.isStoppingMusic = false;
        state.musicFade.Set(1.0f);
        // Comes last, with the old clip released and the fade back at 1, so a handler may call
        // PlayMusic right here. It fires after StopMusic as well as after a natural end.
        state.musicFinished.Invoke();
    }
}

}  // namespace

// Tries the real device first, then the dummy driver. True therefore means that the mixer runs,
// not that anything can be heard.
bool Audio::Init() {
    State& state = GetState();
    if (state.isInitialized) {
        return state.isOpen;
    }
    state.isInitialized = true;

    std::string reason;
    bool isOpen = false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            state.ownsSubsystem = true;
        } else {
            reason = SDL_GetError();
        }
    }
    // An empty reason means that the subsystem is up, so only then is opening a device worth
    // trying.
    if (reason.empty()) {
        isOpen = OpenDevice();
        if (!isOpen) {
            reason = Mix_GetError();
        }
    }
    if (!isOpen) {
        isOpen = StartDummyDriver(state);
        if (isOpen) {
            Log::Warning("[Audio] No audio device ({}); going on silently", reason);
        } else {
            Log::Warning("[Audio] No audio device ({}) and no dummy driver ({}); sound is off", reason,
                         SDL_GetError());
        }
    }
    state.isOpen = isOpen;
    if (!isOpen) {
        return false;
    }

    // WAV is built in; OGG needs its decoder, and a missing one only loses the OGG clips.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Log::Warning("[Audio] No OGG decoder: {}", Mix_GetError());
    }
    musicEnded.store(false);
    Mix_HookMusicFinished(&OnMusicEnded);
    // Sized by the number of channels the mixer reports, so indices match on both sides.
    state.channels.assign(static_cast<std::size_t>(Mix_AllocateChannels(InitialEffectChannels)), {});
    // Volumes may have been set before Init; they reach the mixer only here.
    ApplyMusicVolume(state);
    for (int index = 0; index < static_cast<int>(state.channels.size()); ++index) {
        Mix_Volume(index, ToMixVolume(EffectiveEffect(state, state.channels[index])));
    }
    state.frameSubscription = FrameEvents::EarlyUpdate().Subscribe([] { Update(); });
    Log::Info("[Audio] Opened audio on driver {}", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return true;
}

void Audio::Shutdown() {
    State& state = GetState();
    if (!state.isInitialized) {
        return;
    }
    FrameEvents::EarlyUpdate().Unsubscribe(state.frameSubscription);
    state.frameSubscription = 0;
    if (state.isOpen) {
        // Unhooked before halting, so the halt does not raise the flag: Shutdown ends music
        // without MusicFinished.
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    // Clips free their mixer data while the mixer still exists.
    state.music.reset();
    state.channels.clear();
    if (state.isOpen) {
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (state.ownsSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (state.forcedDummy) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    musicEnded.store(false);
    state.isInitialized = false;
    state.isOpen = false;
    state.ownsSubsystem = false;
    state.forcedDummy = false;
    state.isAppPaused = false;
    state.isStoppingMusic = false;
    state.isMusicPaused = false;
    // Volumes go back to full, so after another Init the caller has to set its own again.
    state.musicVolume.Set(1.0f);
    state.musicFade.Set(1.0f);
    state.effectsVolume.Set(1.0f);
}

bool Audio::IsInitialized() { return GetState().isInitialized; }

bool Audio::IsOpen() { return GetState().isOpen; }

std::string Audio::DriverName() {
    const char* name = GetState().isOpen ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void Audio::OnApplicationPause(bool isPaused) {
    State& state = GetState();
    state.isAppPaused = isPaused;
    if (!state.isOpen) {
        return;
    }
    if (isPaused) {
        Mix_Pause(-1);
    } else {
        // Resumes every channel, so those the game itself had paused must be paused again just
        // below.
        Mix_Resume(-1);
        for (std::size_t channel = 0; channel < state.channels.size(); ++channel) {
            if (state.channels[channel].isPaused) {
                Mix_Pause(static_cast<int>(channel));
            }
        }
    }
    ApplyMusicPause(state);
}

// Replaces the current music without MusicFinished for the old clip. An unusable clip returns
// before anything changes, so the old music plays on; if the mixer refuses to start the new one,
// nothing is left playing.
void Audio::PlayMusic(std::shared_ptr<AudioClip> clip, Loop loop, float fadeInSeconds) {
    State& state = GetState();
    if (!state.isOpen || !clip) {
        return;
    }
    Mix_Music* music = clip->Music();
    if (!music) {
        return;
    }
    if (fadeInSeconds > 0.0f) {
        // Set to 0 first, since Start takes the current value as its beginning.
        state.musicFade.Set(0.0f);
        state.musicFade.Start(1.0f, fadeInSeconds);
    } else {
        state.musicFade.Set(1.0f);
    }
    state.isStoppingMusic = false;
    state.isMusicPaused = false;
    ApplyMusicVolume(state);
    // Halting first keeps the mixer from waiting for a fade of its own and lets the end of the
    // old clip be told apart from the end of the new one.
    Mix_HaltMusic();
    musicEnded.store(false);
    state.music.reset();
    // For music, 1 means a single play and -1 endless repetition.
    if (Mix_PlayMusic(music, loop == Loop::Forever ? -1 : 1) != 0) {
        Log::Error("[Audio] Can't play music {}: {}", clip->Name(), Mix_GetError());
        return;
    }
    state.music = std::move(clip);
    // Music started while the application is paused has to wait until it comes back.
    ApplyMusicPause(state);
}

void Audio::StopMusic(float fadeOutSeconds) {
    State& state = GetState();
    if (!state.isOpen || !state.music) {
        return;
    }
    // Paused music is halted at once instead of fading. The clip is still held until the next
    // Update sees the flag, which also raises MusicFinished.
    if (fadeOutSeconds > 0.0f && !state.isMusicPaused && !state.isAppPaused) {
        state.musicFade.Start(0.0f, fadeOutSeconds);
        state.isStoppingMusic = true;
        return;
    }
    state.isStoppingMusic = false;
    Mix_HaltMusic();
}

void Audio::SetMusicVolume(float volume, float fadeSeconds) {
    State& state = GetState();
    state.musicVolume.Start(std::clamp(volume, 0.0f, 1.0f), fadeSeconds);
    // Needed for a change without a fade, as Update writes the volume only while a ramp moves.
    ApplyMusicVolume(state);
}

// The target of a running fade, not the current level; EffectiveMusicVolume gives that.
float Audio::MusicVolume() { return GetState().musicVolume.to; }

float Audio::EffectiveMusicVolume() { return EffectiveMusic(GetState()); }

void Audio::SetMusicPaused(bool isPaused) {
    State& state = GetState();
    state.isMusicPaused = isPaused;
    ApplyMusicPause(state);
}

bool Audio::IsMusicPaused() { return GetState().isMusicPaused; }

// Paused music counts as playing.
bool Audio::IsMusicPlaying() {
    const State& state = GetState();
    return state.isOpen && state.music && Mix_PlayingMusic() != 0;
}

std::shared_ptr<AudioClip> Audio::CurrentMusic() { return GetState().music; }

Event<>& Audio::MusicFinished() { return GetState().musicFinished; }

// Returns the mixer channel, or -1 if nothing was started. The number is used again once the sound
// has ended, so it stands for this sound only while that plays.
int Audio::PlayEffect(std::shared_ptr<AudioClip> clip, float volume) {
    State& state = GetState();
    if (!state.isOpen || !clip) {
        return -1;
    }
    Mix_Chunk* chunk = clip->Chunk();
    if (!chunk) {
        return -1;
    }
    int channel = -1;
    for (int index = 0; index < static_cast<int>(state.channels.size()); ++index) {
        if (Mix_Playing(index) == 0) {
            channel = index;
            break;
        }
    }
    if (channel < 0) {
        const int count = static_cast<int>(state.channels.size());
        if (count >= MaxEffectChannels) {
            Log::Warning("[Audio] All {} effect channels are busy; {} is not played", count, clip->Name());
            return -1;
        }
        // Doubles the channels up to the limit. With 8 busy ones and room for 16, the list grows
        // to 16 and the sound takes channel 8, the first new one.
        const int grown = Mix_AllocateChannels(std::min(std::max(count * 2, 1), MaxEffectChannels));
        state.channels.resize(static_cast<std::size_t>(grown));
        channel = count;
    }
    // Taken only after the resize, which may move the entries.
    EffectChannel& slot = state.channels[channel];
    slot.volume.Set(std::clamp(volume, 0.0f, 1.0f));
    slot.isStopping = false;
    // The volume goes on before the sound starts, so its first samples are not too loud.
    Mix_Volume(channel, ToMixVolume(EffectiveEffect(state, slot)));
    // For effects, 0 means no repeats, so the sound plays once.
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        Log::Warning("[Audio] Can't play {}: {}", clip->Name(), Mix_GetError());
        ReleaseChannel(slot);
        return -1;
    }
    if (state.isAppPaused) {
        Mix_Pause(channel);
    }
    // Stored only after a successful start; it also releases a finished clip that Update had not
    // yet cleared.
    slot.clip = std::move(clip);
    return channel;
}

bool Audio::IsEffectPlaying(int channel) {
    const State& state = GetState();
    return IsValidChannel(state, channel) && Mix_Playing(channel) != 0;
}

void Audio::SetEffectVolume(int channel, float volume, float fadeSeconds) {
    State& state = GetState();
    if (!IsValidChannel(state, channel)) {
        return;
    }
    EffectChannel& slot = state.channels[channel];
    slot.volume.Start(std::clamp(volume, 0.0f, 1.0f), fadeSeconds);
    // A new volume calls off a fade-out in progress, so the sound plays on.
    slot.isStopping = false;
    Mix_Volume(channel, ToMixVolume(EffectiveEffect(state, slot)));
}

void Audio::SetEffectPaused(int channel, bool isPaused) {
    State& state = GetState();
    if (!IsValidChannel(state, channel) || !state.channels[channel].clip) {
        return;
    }
    state.channels[channel].isPaused = isPaused;
    if (isPaused) {
        // While the application is paused, lifting the pause only clears the flag;
        // OnApplicationPause(false) then resumes the channel.
        Mix_Pause(channel);
    } else if (!state.isAppPaused) {
        Mix_Resume(channel);
    }
}

float Audio::EffectiveEffectVolume(int channel) {
    const State& state = GetState();
    return IsValidChannel(state, channel) ? EffectiveEffect(state, state.channels[channel]) : 0.0f;
}

void Audio::StopEffect(int channel, float fadeOutSeconds) {
    State& state = GetState();
    if (!IsValidChannel(state, channel) || Mix_Playing(channel) == 0) {
        return;
    }
    EffectChannel& slot = state.channels[channel];
    // With the application paused, the sound is cut at once instead of fading.
    if (fadeOutSeconds > 0.0f && slot.clip && !state.isAppPaused) {
        slot.volume.Start(0.0f, fadeOutSeconds);
        slot.isStopping = true;
        return;
    }
    Mix_HaltChannel(channel);
    ReleaseChannel(slot);
}

void Audio::StopAllEffects(float fadeOutSeconds) {
    const int count = static_cast<int>(GetState().channels.size());
    for (int channel = 0; channel < count; ++channel) {
        StopEffect(channel, fadeOutSeconds);
    }
}

void Audio::SetEffectsVolume(float volume, float fadeSeconds) {
    State& state = GetState();
    state.effectsVolume.Start(std::clamp(volume, 0.0f, 1.0f), fadeSeconds);
    if (!state.isOpen) {
        return;
    }
    // Written to idle channels too; PlayEffect sets the volume again in any case before a sound
    // starts.
    for (int index = 0; index < static_cast<int>(state.channels.size()); ++index) {
        Mix_Volume(index, ToMixVolume(EffectiveEffect(state, state.channels[index])));
    }
}

float Audio::EffectsVolume() { return GetState().effectsVolume.to; }

int Audio::EffectChannelCount() { return static_cast<int>(GetState().channels.size()); }

}  // namespace orvia
