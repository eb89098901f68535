/*
 * Builds clips from a path or from bytes and decodes them lazily. Load decides whether a clip
 * holds bytes or only a path; OpenStream hides that choice from Chunk and Music, which cache
 * either their result or a broken flag, so a failed decode is not retried.
 */
#include "engine/audio/AudioClip.h"

#include "engine/io/FileUtil.h"
#include "engine/core/Log.h"

#include <system_error>

namespace orvia {

namespace {

// Mix_QuerySpec returns how often the device was opened, 0 when closed; the format it fills in is
// ignored here.
bool IsDeviceOpen() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A file of exactly 1,048,576 bytes is still read into memory. When the size query fails,
    // control falls through to ReadFile, whose failure is logged below.
    if (!error && size > MaxInMemoryBytes) {
        // Megabytes of music are not worth reading before they play; the mixer streams them.
        return std::shared_ptr<AudioClip>(new AudioClip(path.filename().string(), {}, path));
    }
    auto bytes = FileUtil::ReadFile(path);
    if (!bytes) {
        Log::Error("[Audio] Can't load clip {}: no such file", path.string());
        return nullptr;
    }
    return FromBytes(path.filename().string(), std::move(*bytes));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::string bytes) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(bytes)));
}

AudioClip::AudioClip(std::string name, std::string bytes, std::filesystem::path file)
    : _name(std::move(name)), _bytes(std::move(bytes)), _file(std::move(file)) {}

SDL_RWops* AudioClip::OpenStream() const {
    if (!_file.empty()) {
        return SDL_RWFromFile(_file.string().c_str(), "rb");
    }
    // SDL reads these bytes in place without copying, so _bytes must stay unchanged while a stream
    // over it is open.
    return SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
}

AudioClip::~AudioClip() {
    // The music streams from _bytes, so it goes first.
    if (_music) {
        Mix_FreeMusic(_music);
    }
    if (_chunk) {
        Mix_FreeChunk(_chunk);
    }
}

Mix_Chunk* AudioClip::Chunk() {
    // A closed device returns before the broken flag is set, so a clip asked for too early can
    // still decode once the device opens.
    if (_chunk || _isChunkBroken || !IsDeviceOpen()) {
        return _chunk;
    }
    SDL_RWops* stream = OpenStream();
    // The 1 passes ownership of the stream to the mixer, which closes it even when loading fails.
    _chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!_chunk) {
        _isChunkBroken = true;
        Log::Error("[Audio] Can't decode clip {}: {}", _name, Mix_GetError());
    }
    return _chunk;
}

Mix_Music* AudioClip::Music() {
    if (_music || _isMusicBroken || !IsDeviceOpen()) {
        return _music;
    }
    SDL_RWops* stream = OpenStream();
    _music = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
    if (!_music) {
        _isMusicBroken = true;
        Log::Error("[Audio] Can't open clip {} as music: {}", _name, Mix_GetError());
    }
    return _music;
}

float AudioClip::Length() {
    if (_chunk) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) {
            return 0.0f;
        }
        // The mixer converted the chunk to the device's format on loading, so the device's spec
        // gives its length: 16-bit stereo has 4 bytes a frame, and 176,400 bytes at 44,100 Hz last
        // one second.
        const int frameBytes = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
        return frameBytes > 0 ? static_cast<float>(_chunk->alen / frameBytes) / static_cast<float>(frequency)
                              : 0.0f;
    }
    // Asking the music decoder reads only the header; decoding the whole chunk for a long
    // background track would cost megabytes.
    Mix_Music* music = Music();
    if (!music) {
        return 0.0f;
    }
    // The mixer reports an unknown duration as a negative number, which becomes 0 here.
    const double seconds = Mix_MusicDuration(music);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

}  // namespace orvia
