#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orvia {

// One sound (WAV or OGG) that can play as an effect or as music. A small file's bytes stay in
// memory; a long one (background music) stays on disk and is read only when it plays, so loading
// a set of clips costs no more than opening their files. The mixer's forms are made on first use:
// a fully decoded Mix_Chunk for effects, a streaming Mix_Music for the music channel. Shared through std::shared_ptr; Audio keeps a
// reference while a clip plays, so a clip released mid-sound is freed when it ends. Load and
// FromBytes may run on any thread; everything else belongs to the main thread.
class AudioClip {
public:
    // Files up to this size are read at once; bigger ones stream from the file.
    static constexpr std::uintmax_t MaxInMemoryBytes = 1 << 20;

    // Nothing, with an error in the log, when the file cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
    // `name` labels the clip in log lines.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::string bytes);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    // The bytes held in memory: 0 for a clip that streams from its file.
    std::size_t ByteSize() const { return _bytes.size(); }
    bool IsStreamedFromFile() const { return !_file.empty(); }

    // The decoded effect form, nullptr when the audio device is closed or the bytes are not a
    // sound (logged once).
    Mix_Chunk* Chunk();
    // The streaming music form, nullptr in the same cases.
    Mix_Music* Music();
    // Seconds of sound; 0 when it cannot be decoded or the device is closed.
    float Length();

private:
    AudioClip(std::string name, std::string bytes, std::filesystem::path file = {});
    // A stream over the clip's sound: its bytes, or its file opened anew.
    SDL_RWops* OpenStream() const;

    std::string _name;
    std::string _bytes;
    std::filesystem::path _file;
    Mix_Chunk* _chunk = nullptr;
    Mix_Music* _music = nullptr;
    bool _isChunkBroken = false;
    bool _isMusicBroken = false;
};

}  // namespace orvia
