#include "services/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SoundStorage.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <utility>

namespace orvia {

namespace {

// An effect source: the Audio channel its last sound went to (-1 when none) and its volume.
struct Source {
    int channel = -1;
    float volume = 0.0f;
};

using Clips = std::vector<std::shared_ptr<AudioClip>>;

struct State {
    bool isInitialized = false;
    float musicVolumeModifier = 1.0f;
    float soundVolumeModifier = 1.0f;
    // Nothing set yet means full volume; Init turns both down until the settings are bound.
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    bool isMusicPaused = false;

    std::deque<std::unique_ptr<Source>> sources;
    std::vector<std::unique_ptr<Source>> activeSources;

    RoutineHandle cleanUp;
    RoutineHandle randomPlaying;

    std::optional<std::mt19937> random;

    bool isBound = false;
    Setting<float>::ObserverId musicObserver = 0;
    Setting<float>::ObserverId soundObserver = 0;
    Setting<bool>::ObserverId vibrationObserver = 0;
};

State& Get() {
    static State state;
    return state;
}

std::mt19937& Random() {
    State& state = Get();
    if (!state.random) {
        state.random.emplace(std::random_device{}());
    }
    return *state.random;
}

void Shuffle(Clips& clips) { std::shuffle(clips.begin(), clips.end(), Random()); }

bool IsPlaying(const Source& source) { return source.channel >= 0 && Audio::IsEffectPlaying(source.channel); }

bool IsMusicBusy() { return Audio::IsMusicPlaying() && !Get().isMusicPaused; }

void StopRandomMusic() {
    State& state = Get();
    MainThreadHelper::StopRoutineFromMainThread(state.randomPlaying);
    state.randomPlaying = {};
}

// Audio's PlayMusic clears a pause; the player's own pause outlives the clip, so that the next
// track of the random music does not start over an advert.
void PlayOnMusicChannel(std::shared_ptr<AudioClip> clip, Audio::Loop loop) {
    if (!clip) {
        Audio::StopMusic();
        return;
    }
    Audio::PlayMusic(std::move(clip), loop);
    if (Get().isMusicPaused) {
        Audio::SetMusicPaused(true);
    }
}

// Walks the started sources from the last to the first and returns the silent ones to the
// idle queue.
void CleanUp() {
    State& state = Get();
    for (std::size_t index = state.activeSources.size(); index-- > 0;) {
        if (IsPlaying(*state.activeSources[index])) {
            continue;
        }
        std::unique_ptr<Source> source = std::move(state.activeSources[index]);
        state.activeSources.erase(state.activeSources.begin() + static_cast<std::ptrdiff_t>(index));
        source->channel = -1;
        state.sources.push_back(std::move(source));
    }
}

Task<> CleanUpLoop(std::stop_token token) {
    for (;;) {
        co_await Delay(std::chrono::duration<float>(SoundManager::CleanUpSeconds), token);
        CleanUp();
    }
}

// Plays the queue round and round: each clip once, for its length, then the next. The head
// goes to the tail as it starts, so the order is one fixed cycle.
Task<> RandomMusicLoop(std::deque<std::shared_ptr<AudioClip>> queue, std::stop_token token) {
    while (IsMusicBusy()) {
        co_await NextFrame(token);
    }
    for (;;) {
        if (queue.empty()) {
            throw std::logic_error("[Sound] The random music has no clips to play");
        }
        std::shared_ptr<AudioClip> clip = queue.front();
        queue.pop_front();
        queue.push_back(clip);
        PlayOnMusicChannel(clip, Audio::Loop::Once);
        // A clip that can't be decoded (or no device) has no length; a frame per clip keeps the
        // loop from spinning through such a list without ever yielding.
        const float seconds = clip ? clip->Length() : 0.0f;
        if (seconds > 0.0f) {
            co_await Delay(std::chrono::duration<float>(seconds), token);
        }
        if (seconds <= 0.0f || IsMusicBusy()) {
            co_await NextFrame(token);
        }
    }
}

void Unbind() {
    State& state = Get();
    if (!state.isBound) {
        return;
    }
    PlayerGlobalSettings::MusicVolume().RemoveObserver(state.musicObserver);
    PlayerGlobalSettings::SoundVolume().RemoveObserver(state.soundObserver);
    if (state.vibrationObserver != 0) {
        PlayerGlobalSettings::IsVibration().RemoveObserver(state.vibrationObserver);
    }
    state.isBound = false;
    state.musicObserver = state.soundObserver = state.vibrationObserver = 0;
}

}  // namespace

void SoundManager::Init(float musicVolumeModifier, float soundVolumeModifier) {
    State& state = Get();
    StopRandomMusic();
    MainThreadHelper::StopRoutineFromMainThread(state.cleanUp);

    state.musicVolumeModifier = musicVolumeModifier;
    state.soundVolumeModifier = soundVolumeModifier;
    state.musicVolume = 0.0f;
    state.soundVolume = 0.0f;
    Audio::SetMusicVolume(0.0f);
    state.activeSources.clear();
    state.sources.clear();
    state.sources.push_back(std::make_unique<Source>());

    state.cleanUp = MainThreadHelper::StartRoutineFromMainThread(
        MainThreadHelper::Routine([](std::stop_token token) { return CleanUpLoop(std::move(token)); }));
    if (!state.cleanUp) {
        Log::Warning("[Sound] No main-thread helper: sound sources that finished are never reused");
    }
    state.isInitialized = true;
}

bool SoundManager::IsInitialized() { return Get().isInitialized; }

float SoundManager::MusicVolume() { return Get().musicVolume; }

void SoundManager::SetMusicVolume(float volume) {
    State& state = Get();
    state.musicVolume = state.musicVolumeModifier * volume;
    Audio::SetMusicVolume(state.musicVolume, FadeSeconds);
}

float SoundManager::SoundVolume() { return Get().soundVolume; }

void SoundManager::SetSoundVolume(float volume) {
    State& state = Get();
    state.soundVolume = state.soundVolumeModifier * volume;
    for (auto& source : state.activeSources) {
        source->volume = state.soundVolume;
        if (IsPlaying(*source)) {
            Audio::SetEffectVolume(source->channel, state.soundVolume, FadeSeconds);
        }
    }
    // Idle sources are silent; their volume only counts once they play, and PlaySound sets it.
    for (auto& source : state.sources) {
        source->volume = state.soundVolume;
    }
}

void SoundManager::PlayMusic(std::shared_ptr<AudioClip> clip) {
    StopRandomMusic();
    PlayOnMusicChannel(std::move(clip), Audio::Loop::Forever);
}

void SoundManager::PlayRandomMusic(std::vector<std::shared_ptr<AudioClip>>& clips, MusicRandomType type) {
    StopRandomMusic();
    Shuffle(clips);
    if (type == MusicRandomType::Single) {
        if (clips.empty()) {
            throw std::invalid_argument("[Sound] PlayRandomMusic has no clip to pick");
        }
        PlayMusic(clips.front());
        return;
    }
    std::deque<std::shared_ptr<AudioClip>> queue(clips.begin(), clips.end());
    Get().randomPlaying = MainThreadHelper::StartRoutineFromMainThread(
        MainThreadHelper::Routine([queue = std::move(queue)](std::stop_token token) mutable {
            return RandomMusicLoop(std::move(queue), std::move(token));
        }));
    if (!Get().randomPlaying) {
        Log::Warning("[Sound] No main-thread helper: the random music can't start");
    }
}

bool SoundManager::IsRandomMusicPlaying() { return Get().randomPlaying.IsRunning(); }

void SoundManager::SetMusicPause(bool isPaused) {
    Get().isMusicPaused = isPaused;
    Audio::SetMusicPaused(isPaused);
}

bool SoundManager::IsMusicPaused() { return Get().isMusicPaused; }

int SoundManager::PlaySound(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) {
        return -1;
    }
    State& state = Get();
    std::unique_ptr<Source> source;
    if (!state.sources.empty()) {
        source = std::move(state.sources.front());
        state.sources.pop_front();
    } else {
        source = std::make_unique<Source>();
    }
    source->volume = state.soundVolume;
    source->channel = Audio::PlayEffect(clip, source->volume);
    // Audio hands out a channel again once its sound has ended: a source that still names it
    // has finished, and must not fade or keep alive the sound that plays there now.
    if (source->channel >= 0) {
        for (auto& other : state.activeSources) {
            if (other->channel == source->channel) {
                other->channel = -1;
            }
        }
    }
    const int channel = source->channel;
    state.activeSources.push_back(std::move(source));
    return channel;
}

std::size_t SoundManager::IdleSourceCount() { return Get().sources.size(); }

std::size_t SoundManager::ActiveSourceCount() { return Get().activeSources.size(); }

void SoundManager::StartBackgroundMusic() {
    PlayRandomMusic(SoundStorage::Instance().BackgroundMusic(), MusicRandomType::All);
}

void SoundManager::BindSettings(std::function<void(bool)> vibrationSwitch) {
    Unbind();
    State& state = Get();
    state.isBound = true;
    state.soundObserver = PlayerGlobalSettings::SoundVolume().AddObserver([](float volume) { SetSoundVolume(volume); });
    state.musicObserver = PlayerGlobalSettings::MusicVolume().AddObserver([](float volume) { SetMusicVolume(volume); });
    if (vibrationSwitch) {
        state.vibrationObserver = PlayerGlobalSettings::IsVibration().AddObserver(std::move(vibrationSwitch));
    }
}

void SoundManager::SetShuffleSeed(std::uint32_t seed) { Get().random.emplace(seed); }

void SoundManager::Shutdown() {
    State& state = Get();
    StopRandomMusic();
    MainThreadHelper::StopRoutineFromMainThread(state.cleanUp);
    Unbind();
    state = State{};
}

}  // namespace orvia
