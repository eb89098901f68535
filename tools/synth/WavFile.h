#pragma once

#include "synth/SampleBuffer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// The RIFF/WAVE container for 16-bit PCM, the one form the synthesizer writes (SDL_mixer plays
// it without any decoder library). Decode reads the same form back, so tests and the synth's
// own report can measure what a file really holds. Stateless; any thread.
class WavFile {
public:
    // Samples are rounded to 16 bits; anything outside -1..1 is clipped (the synth keeps its
    // peaks well below that).
    static std::string Encode(const SampleBuffer& buffer);
    // Writes through a temporary file beside the target, so an interrupted build never leaves a
    // truncated clip that looks finished. False, with the reason in `error`, on failure.
    static bool Write(const std::filesystem::path& path, const SampleBuffer& buffer, std::string& error);

    // Nothing, with the reason in `error`, for anything but 16-bit PCM WAV data.
    static std::optional<SampleBuffer> Decode(std::string_view bytes, std::string& error);
    static std::optional<SampleBuffer> Read(const std::filesystem::path& path, std::string& error);
};

}  // namespace orvia
