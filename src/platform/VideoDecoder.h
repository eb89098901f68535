#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace orvia {

class AudioClip;

// What a video file holds, as far as the player cares.
struct VideoInfo {
    int Width = 0;
    int Height = 0;
    double Duration = 0.0;
    double FramesPerSecond = 0.0;
    bool HasSound = false;
    // "vp8", "h264", ...
    std::string Codec;
};

// Plays the picture and sound of a WebM or MP4 file with the FFmpeg libraries (loaded when the
// first video is opened, see FfmpegLibrary). Construction starts a decoding thread of its own:
// it decodes the whole sound track first (a house ad lasts seconds, so it is a few megabytes)
// into a WAV clip for the game's audio, then the pictures, a few frames ahead of the player, as
// I420 planes that SDL_UpdateYUVTexture takes directly. The
// owner, on the main thread, asks FrameAt with the time since it started playing and uploads
// what it gets; the decoder never touches the renderer. Destruction stops and joins the thread.
// FrameAt, State, Info and Sound are for the owner's thread; everything else is internal.
class VideoDecoder {
public:
    enum class State { Opening, Ready, Failed };

    // One decoded picture, owned by the decoder and valid until the next FrameAt.
    struct Picture {
        const std::uint8_t* Planes[3] = {};
        int Pitches[3] = {};
        int Width = 0;
        int Height = 0;
        double Time = 0.0;
    };

    // Frames decoded ahead of the player.
    static constexpr std::size_t QueuedFrames = 4;
    // Pictures larger than this on either side are refused (a creative is a phone-sized video).
    static constexpr int MaxDimension = 4096;
    // Sound and picture longer than this are refused.
    static constexpr double MaxDuration = 120.0;

    explicit VideoDecoder(std::filesystem::path path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opening until the sound and the first picture are decoded; then Ready, or Failed.
    State CurrentState() const;
    // Why it failed (empty otherwise).
    std::string Error() const;
    // Valid once Ready.
    const VideoInfo& Info() const { return _info; }
    // The sound as a clip for Audio::PlayEffect; null when the video has none. Valid once Ready.
    std::shared_ptr<AudioClip> Sound() const;

    // The newest picture whose time is at or before `seconds`, when it is newer than the one
    // returned last; null when nothing new is due (or the decoder is not Ready).
    const Picture* FrameAt(double seconds);
    // True when every picture has been handed out and `seconds` has reached the end.
    bool IsFinished(double seconds) const;

    // Opens the file and reads what it holds, decoding one picture to be sure it can; nothing,
    // with the reason in `error`, when it is not a video the player can show. Blocking; any thread.
    static std::optional<VideoInfo> Probe(const std::filesystem::path& path, std::string& error);

private:
    struct FrameDeleter {
        void operator()(AVFrame* frame) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

    void Run();
    bool DecodeSound(std::string& error);
    bool DecodePictures(std::string& error);
    void Fail(std::string error);

    std::filesystem::path _path;
    VideoInfo _info;
    std::shared_ptr<AudioClip> _sound;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    State _state = State::Opening;
    std::string _error;
    std::deque<std::pair<double, FramePtr>> _queue;
    bool _isDecodingDone = false;
    std::atomic<bool> _isStopping{false};

    // The picture handed out last (kept alive until the next FrameAt) and its view.
    FramePtr _shown;
    Picture _picture;
    bool _isAnyShown = false;

    std::thread _thread;
};

}  // namespace orvia
