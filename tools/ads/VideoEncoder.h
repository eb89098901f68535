#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvia {

// The two containers the house network's videos come in.
enum class VideoContainer {
    Webm,  // VP8 picture, Vorbis sound
    Mp4,   // H.264 picture, AAC sound
};

struct VideoEncodeOptions {
    VideoContainer Container = VideoContainer::Webm;
    int Width = 540;
    int Height = 960;
    int FramesPerSecond = 30;
    int FrameCount = 450;
    int VideoBitRate = 900'000;
    int AudioBitRate = 96'000;
    int SampleRate = 44100;
};

// Writes an RGBA picture of frame `index` into `pixels` (rows `pitch` bytes apart, Width × Height).
using VideoFrameSource = std::function<void(int index, std::uint8_t* pixels, int pitch)>;

// Encodes a short video with the FFmpeg libraries: frames drawn by a callback, stereo sound given
// as interleaved float samples in -1..1 at the options' sample rate (cut or padded with silence to
// the picture's length). Encoders run with a fixed thread count and FFmpeg's bit-exact flags, so the
// same input gives the same file on every machine with the same libraries. Blocking; any thread,
// and several encodes may run at once.
class VideoEncoder {
public:
    static bool Encode(const std::filesystem::path& path, const VideoEncodeOptions& options,
                       const VideoFrameSource& frames, const std::vector<float>& stereoSamples, std::string& error);
};

}  // namespace orvia
