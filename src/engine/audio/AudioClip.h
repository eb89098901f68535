#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <string>

namespace orvia {

// One sound (WAV or OGG) that can play as an effect or as music. The file's bytes stay in memory;
// the mixer's forms are made from them on first use: a fully decoded Mix_Chunk for effects, a
// streaming Mix_Music for the music channel. Shared through std::shared_ptr; Audio keeps a
// reference while a clip plays, so a clip released mid-sound is freed when it ends. Load and
// FromBytes may run on any thread; everything else belongs to the main thread.
class AudioClip {
public:
    // Nothing, with an error in the log, when the file cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
    // `name` labels the clip in log lines.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::string bytes);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    std::size_t ByteSize() const { return _bytes.size(); }

    // The decoded effect form, nullptr when the audio device is closed or the bytes are not a
    // sound (logged once).
    Mix_Chunk* Chunk();
    // The streaming music form, nullptr in the same cases.
    Mix_Music* Music();
    // Seconds of sound; 0 when it cannot be decoded or the device is closed.
    float Length();

private:
    AudioClip(std::string name, std::string bytes);

    std::string _name;
    std::string _bytes;
    Mix_Chunk* _chunk = nullptr;
    Mix_Music* _music = nullptr;
    bool _isChunkBroken = false;
    bool _isMusicBroken = false;
};

}  // namespace orvia
