#pragma once

#include "platform/VideoDecoder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvia {

// Reads what a WebM or MP4 file says about itself — the size of its pictures, its length, its
// codecs, whether it has sound — from the container alone, without the video libraries, and holds
// it to what the player shows (VideoDecoder's limits and codecs). A file whose parts reach past
// its end is refused as cut off.
//
// The house network checks each downloaded video this way: opening it with FFmpeg would load the
// libraries (some 20 MiB and 30 ms) at every start for a video the player may never ask for.
// Decoding is left to the VideoDecoder that plays it; a video that reads well here and still
// cannot play is found then. Blocking; any thread.
class VideoHeader {
public:
    static std::optional<VideoInfo> Read(const std::filesystem::path& path, std::string& error);
};

}  // namespace orvia
