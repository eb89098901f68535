#include "platform/FfmpegLibrary.h"

#include "engine/core/Log.h"

#include <SDL_loadso.h>

#include <array>
#include <mutex>
#include <string_view>

namespace orvia {

namespace {

#define ORVIA_FFMPEG_NAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// The libraries by the names of the versions the game was built against, in the order they
// depend on one another; the unversioned name is the fallback of a platform that ships them so.
struct LibraryName {
    const char* Versioned;
    const char* Plain;
};
constexpr std::array<LibraryName, 5> LibraryNames{{
    {ORVIA_FFMPEG_NAME("avutil", LIBAVUTIL_VERSION_MAJOR), "libavutil.so"},
    {ORVIA_FFMPEG_NAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), "libswresample.so"},
    {ORVIA_FFMPEG_NAME("swscale", LIBSWSCALE_VERSION_MAJOR), "libswscale.so"},
    {ORVIA_FFMPEG_NAME("avcodec", LIBAVCODEC_VERSION_MAJOR), "libavcodec.so"},
    {ORVIA_FFMPEG_NAME("avformat", LIBAVFORMAT_VERSION_MAJOR), "libavformat.so"},
}};

#undef ORVIA_FFMPEG_NAME

struct Loaded {
    FfmpegLibrary library;
    bool isComplete = false;
    std::string error;
};

template <typename Function>
void Find(const std::array<void*, LibraryNames.size()>& handles, const char* name, Function& function,
          std::string& error) {
    for (void* handle : handles) {
        if (void* symbol = handle ? SDL_LoadFunction(handle, name) : nullptr) {
            function = reinterpret_cast<Function>(symbol);
            return;
        }
    }
    if (error.empty()) {
        error = std::string("the FFmpeg function ") + name + " is missing";
    }
}

Loaded Load() {
    Loaded loaded;
    // Never unloaded: the functions are used until the process ends.
    std::array<void*, LibraryNames.size()> handles{};
    for (std::size_t i = 0; i < LibraryNames.size(); ++i) {
        handles[i] = SDL_LoadObject(LibraryNames[i].Versioned);
        if (!handles[i]) {
            handles[i] = SDL_LoadObject(LibraryNames[i].Plain);
        }
        if (!handles[i]) {
            loaded.error = std::string("the FFmpeg library ") + LibraryNames[i].Versioned + " cannot be loaded: " +
                           SDL_GetError();
            return loaded;
        }
    }
    FfmpegLibrary& f = loaded.library;
    std::string& error = loaded.error;
#define ORVIA_FIND(name) Find(handles, #name, f.name, error)
    ORVIA_FIND(av_strerror);
    ORVIA_FIND(av_strdup);
    ORVIA_FIND(av_log_set_level);
    ORVIA_FIND(av_frame_alloc);
    ORVIA_FIND(av_frame_free);
    ORVIA_FIND(av_frame_get_buffer);
    ORVIA_FIND(av_channel_layout_default);
    ORVIA_FIND(avcodec_alloc_context3);
    ORVIA_FIND(avcodec_free_context);
    ORVIA_FIND(avcodec_parameters_to_context);
    ORVIA_FIND(avcodec_open2);
    ORVIA_FIND(avcodec_get_name);
    ORVIA_FIND(avcodec_send_packet);
    ORVIA_FIND(avcodec_receive_frame);
    ORVIA_FIND(av_packet_alloc);
    ORVIA_FIND(av_packet_free);
    ORVIA_FIND(av_packet_unref);
    ORVIA_FIND(avformat_alloc_context);
    ORVIA_FIND(avformat_open_input);
    ORVIA_FIND(avformat_find_stream_info);
    ORVIA_FIND(avformat_close_input);
    ORVIA_FIND(av_find_best_stream);
    ORVIA_FIND(av_read_frame);
    ORVIA_FIND(swr_alloc_set_opts2);
    ORVIA_FIND(swr_init);
    ORVIA_FIND(swr_free);
    ORVIA_FIND(swr_get_out_samples);
    ORVIA_FIND(swr_convert);
    ORVIA_FIND(sws_getCachedContext);
    ORVIA_FIND(sws_freeContext);
    ORVIA_FIND(sws_scale);
#undef ORVIA_FIND
    loaded.isComplete = error.empty();
    return loaded;
}

const Loaded& Library() {
    // A function-local static is made once, whichever thread asks first.
    static const Loaded loaded = [] {
        Loaded result = Load();
        if (result.isComplete) {
            // FFmpeg's own notes about a broken file would go straight to the console; every
            // failure is reported through the log with its reason instead.
            result.library.av_log_set_level(AV_LOG_FATAL);
            Log::Info("[Video] FFmpeg libraries loaded");
        } else {
            Log::Error("[Video] No videos can be played: {}", result.error);
        }
        return result;
    }();
    return loaded;
}

}  // namespace

const FfmpegLibrary* FfmpegLibrary::Get() {
    const Loaded& loaded = Library();
    return loaded.isComplete ? &loaded.library : nullptr;
}

std::string FfmpegLibrary::Error() { return Library().error; }

}  // namespace orvia
