/*
 * Turns pictures drawn by a callback and a block of stereo samples into a WebM or MP4 file through
 * FFmpeg. Encode converts each RGBA picture to YUV, hands it to the Output helper and then writes
 * sound up to the end of that picture, so the two streams advance together. Output owns the muxer
 * and both encoders; its Send passes a frame to an encoder and the resulting packets to the muxer.
 * The order of calls is fixed: Open, which ends by writing the header, then the frames, then one
 * Finish, which drains the encoders and writes the trailer.
 */
#include "ads/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace orvia {

namespace {

// av_strerror leaves a generic text in the buffer even for a code it does not know, so its own
// result needs no check.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// FFmpeg's free functions take the address of a pointer so they can null it. Here they null only
// the parameter, which is enough because unique_ptr gives up its own copy.
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleDeleter>;

// Encoders use this many threads whatever the machine, so their output does not depend on it.
constexpr int EncoderThreads = 2;

// The output file: the muxer and its two streams. Closes and frees everything it opened.
class Output {
public:
    // Also runs after an Open that failed half-way, so _isOpen tells whether there is a file to
    // close. The file has to be closed first, because its handle lives inside the format context;
    // the codec contexts are freed after this body, as members.
    ~Output() {
        if (_format) {
            if (_isOpen) {
                avio_closep(&_format->pb);
            }
            avformat_free_context(_format);
        }
    }

    bool Open(const std::filesystem::path& path, const VideoEncodeOptions& options, std::string& error) {
        const char* formatName = options.Container == VideoContainer::Webm ? "webm" : "mp4";
        int code = avformat_alloc_output_context2(&_format, nullptr, formatName, path.string().c_str());
        if (code < 0 || !_format) {
            error = std::string("no ") + formatName + " muxer: " + AvError(code);
            return false;
        }
        // Keeps random ids, dates and library versions out of the container. It must be set before
        // the header is written.
        _format->flags |= AVFMT_FLAG_BITEXACT;
        // Both streams must exist before the header is written, and their order makes video stream
        // 0 and audio stream 1. The file is opened only afterwards, so a missing encoder fails
        // before an existing file is overwritten.
        if (!OpenVideo(options, error) || !OpenAudio(options, error)) {
            return false;
        }
        code = avio_open(&_format->pb, path.string().c_str(), AVIO_FLAG_WRITE);
        if (code < 0) {
            error = "cannot write " + path.string() + ": " + AvError(code);
            return false;
        }
        _isOpen = true;
        AVDictionary* muxerOptions = nullptr;
        if (options.Container == VideoContainer::Mp4) {
            // The index first, so a player can start before the whole file has arrived.
            av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
        }
        code = avformat_write_header(_format, &muxerOptions);
        av_dict_free(&muxerOptions);
        if (code < 0) {
            error = "cannot write the header: " + AvError(code);
            return false;
        }
        return true;
    }

    bool WriteVideo(AVFrame* frame, std::string& error) { return Send(_video.get(), _videoStream, frame, error); }
    bool WriteAudio(AVFrame* frame, std::string& error) { return Send(_audio.get(), _audioStream, frame, error); }

    // A null frame tells an encoder that its input has ended, and it then releases the packets it
    // held back. Both must be drained before the trailer, since no packet may follow it; no frame
    // can be sent after this call.
    bool Finish(std::string& error) {
        if (!Send(_video.get(), _videoStream, nullptr, error) || !Send(_audio.get(), _audioStream, nullptr, error)) {
            return false;
        }
        const int code = av_write_trailer(_format);
        if (code < 0) {
            error = "cannot finish the file: " + AvError(code);
            return false;
        }
        return true;
    }

    AVCodecContext* Video() const { return _video.get(); }
    AVCodecContext* Audio() const { return _audio.get(); }

private:
    bool OpenVideo(const VideoEncodeOptions& options, std::string& error) {
        const bool isWebm = options.Container == VideoContainer::Webm;
        // Asking by name pins the encoder library. A lookup by codec id would take whichever
        // encoder the FFmpeg build prefers, and the output would change with it.
        const AVCodec* codec = avcodec_find_encoder_by_name(isWebm ? "libvpx" : "libx264");
        if (!codec) {
            error = std::string("FFmpeg has no ") + (isWebm ? "VP8" : "H.264") + " encoder";
            return false;
        }
        _video.reset(avcodec_alloc_context3(codec));
        AVCodecContext* video = _video.get();
        video->width = options.Width;
        video->height = options.Height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one picture, so a frame's index serves directly as its timestamp.
        video->time_base = AVRational{1, options.FramesPerSecond};
        video->framerate = AVRational{options.FramesPerSecond, 1};
        video->bit_rate = options.VideoBitRate;
        // A key frame comes at least every two seconds, which is 60 frames at 30 per second.
        video->gop_size = options.FramesPerSecond * 2;
        video->max_b_frames = 0;
        video->thread_count = EncoderThreads;
        video->flags |= AV_CODEC_FLAG_BITEXACT;
        // Some containers, MP4 among them, keep the codec headers once in the file header instead
        // of in the stream. The encoder must know this before avcodec_open2, which is when it
        // produces them.
        if (_format->oformat->flags & AVFMT_GLOBALHEADER) {
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        AVDictionary* settings = nullptr;
        if (isWebm) {
            // "good" with a fixed speed: the real-time mode picks its speed from the clock, which
            // would make the output depend on the machine's load.
            av_dict_set(&settings, "deadline", "good", 0);
            av_dict_set(&settings, "cpu-used", "5", 0);
        } else {
            av_dict_set(&settings, "preset", "veryfast", 0);
            av_dict_set(&settings, "profile", "main", 0);
        }
        const int code = avcodec_open2(video, codec, &settings);
        av_dict_free(&settings);
        if (code < 0) {
            error = std::string("cannot open the video encoder: ") + AvError(code);
            return false;
        }
        _videoStream = avformat_new_stream(_format, nullptr);
        _videoStream->time_base = video->time_base;
        // Copied only after the encoder is open, because opening it fills in the codec headers the
        // muxer needs.
        avcodec_parameters_from_context(_videoStream->codecpar, video);
        return true;
    }

    bool OpenAudio(const VideoEncodeOptions& options, std::string& error) {
        const bool isWebm = options.Container == VideoContainer::Webm;
        const AVCodec* codec = avcodec_find_encoder_by_name(isWebm ? "libvorbis" : "aac");
        if (!codec) {
            error = std::string("FFmpeg has no ") + (isWebm ? "Vorbis" : "AAC") + " encoder";
            return false;
        }
        _audio.reset(avcodec_alloc_context3(codec));
        AVCodecContext* audio = _audio.get();
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = options.SampleRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = options.AudioBitRate;
        // One tick is one sample, so the count of samples already written is the next frame's
        // timestamp.
        audio->time_base = AVRational{1, options.SampleRate};
        audio->thread_count = 1;
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (_format->oformat->flags & AVFMT_GLOBALHEADER) {
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        const int code = avcodec_open2(audio, codec, nullptr);
        if (code < 0) {
            error = std::string("cannot open the audio encoder: ") + AvError(code);
            return false;
        }
        _audioStream = avformat_new_stream(_format, nullptr);
        _audioStream->time_base = audio->time_base;
        avcodec_parameters_from_context(_audioStream->codecpar, audio);
        return true;
    }

    // Feeds one frame (or the end, for null) and writes every packet the encoder gives back.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        int code = avcodec_send_frame(codec, frame);
        if (code < 0) {
            error = "cannot encode: " + AvError(code);
            return false;
        }
        PacketPtr packet(av_packet_alloc());
        while (true) {
            code = avcodec_receive_packet(codec, packet.get());
            // Neither code is a failure: EAGAIN means the encoder wants more input before it gives
            // another packet, and EOF that it is fully drained. One frame may therefore yield no
            // packet or several.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return true;
            }
            if (code < 0) {
                error = "cannot encode: " + AvError(code);
                return false;
            }
            // The muxer may replace the stream's time base when it writes the header, so
            // timestamps are converted here. With millisecond ticks, picture 45 at 30 per second
            // becomes 1500.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one can be
            // filled again in the next round.
            code = av_interleaved_write_frame(_format, packet.get());
            if (code < 0) {
                error = "cannot write a packet: " + AvError(code);
                return false;
            }
        }
    }

    AVFormatContext* _format = nullptr;
    bool _isOpen = false;
    CodecContextPtr _video;
    CodecContextPtr _audio;
    AVStream* _videoStream = nullptr;
    AVStream* _audioStream = nullptr;
};

}  // namespace

bool VideoEncoder::Encode(const std::filesystem::path& path, const VideoEncodeOptions& options,
                          const VideoFrameSource& frames, const std::vector<float>& stereoSamples, std::string& error) {
    // The size must be even because YUV420P stores one colour sample for each 2 x 2 block: 540 x
    // 960 has colour planes of 270 x 480.
    if (options.Width < 16 || options.Height < 16 || options.Width % 2 != 0 || options.Height % 2 != 0 ||
        options.FramesPerSecond < 1 || options.FrameCount < 1) {
        error = "a video needs an even size of at least 16 x 16 and at least one frame";
        return false;
    }
    // The encoders' statistics and notes would drown the tool's own output; failures come back as
    // results with their reason.
    av_log_set_level(AV_LOG_FATAL);
    // The result is not looked at: if the folder is still missing, opening the file fails and
    // reports the path.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    Output output;
    if (!output.Open(path, options, error)) {
        return false;
    }
    AVCodecContext* audio = output.Audio();

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(options.Width) * options.Height * 4);
    const int pitch = options.Width * 4;
    ScalePtr scale(sws_getContext(options.Width, options.Height, AV_PIX_FMT_RGBA, options.Width, options.Height,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
                                  nullptr));
    FramePtr picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = options.Width;
    picture->height = options.Height;
    FramePtr sound(av_frame_alloc());
    // An encoder that accepts frames of any length reports a frame size of 0; 1024 samples are
    // used then.
    const int soundFrameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = options.SampleRate;
    sound->nb_samples = soundFrameSize;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    // The buffers are sized from the format and dimensions set above, so those fields must be
    // filled in first.
    if (!scale || av_frame_get_buffer(picture.get(), 0) < 0 || av_frame_get_buffer(sound.get(), 0) < 0) {
        error = "out of memory for the video frames";
        return false;
    }

    // Widened before multiplying, since 32 bits would overflow beyond 48,695 pictures at 44,100
    // Hz. The defaults give 450 * 44100 / 30 = 661,500 samples.
    const std::int64_t totalSamples =
        static_cast<std::int64_t>(options.FrameCount) * options.SampleRate / options.FramesPerSecond;
    const std::int64_t givenSamples = static_cast<std::int64_t>(stereoSamples.size() / 2);
    std::int64_t soundWritten = 0;
    // Sound up to `until` samples, in whole encoder frames (the last one padded with silence).
    auto writeSoundUntil = [&](std::int64_t until) {
        while (soundWritten < until && soundWritten < totalSamples) {
            // The encoder may still hold a reference to the buffer sent last time. This gives the
            // frame a buffer of its own again, so that new samples do not overwrite sound waiting
            // to be encoded.
            if (av_frame_make_writable(sound.get()) < 0) {
                error = "out of memory for the sound frames";
                return false;
            }
            auto* left = reinterpret_cast<float*>(sound->data[0]);
            auto* right = reinterpret_cast<float*>(sound->data[1]);
            for (int i = 0; i < soundFrameSize; ++i) {
                const std::int64_t at = soundWritten + i;
                // Cuts a long tune exactly at the picture's end, even inside a frame. With 661,500
                // samples in frames of 1024, the last one starts at 660,480 and holds 1020 samples
                // and 4 of silence.
                const bool isGiven = at < givenSamples && at < totalSamples;
                left[i] = isGiven ? std::clamp(stereoSamples[static_cast<std::size_t>(at) * 2], -1.0f, 1.0f) : 0.0f;
                right[i] = isGiven ? std::clamp(stereoSamples[static_cast<std::size_t>(at) * 2 + 1], -1.0f, 1.0f) : 0.0f;
            }
            sound->pts = soundWritten;
            soundWritten += soundFrameSize;
            if (!output.WriteAudio(sound.get(), error)) {
                return false;
            }
        }
        return true;
    };

    for (int index = 0; index < options.FrameCount; ++index) {
        // The same buffer serves every picture, so pixels the callback leaves alone keep their
        // colour from the picture before.
        frames(index, rgba.data(), pitch);
        if (av_frame_make_writable(picture.get()) < 0) {
            error = "out of memory for the video frames";
            return false;
        }
        const std::uint8_t* source[] = {rgba.data()};
        const int sourcePitch[] = {pitch};
        sws_scale(scale.get(), source, sourcePitch, 0, options.Height, picture->data, picture->linesize);
        picture->pts = index;
        if (!output.WriteVideo(picture.get(), error)) {
            return false;
        }
        // Sound goes up to the end of this picture, rounded up to a whole frame. At 30 pictures
        // per second and 1024-sample frames, the first picture needs 1470 samples and gets 2048.
        // Keeping the streams close spares the muxer from queueing one while it waits for the
        // other.
        if (!writeSoundUntil(static_cast<std::int64_t>(index + 1) * options.SampleRate / options.FramesPerSecond)) {
            return false;
        }
    }
    if (!writeSoundUntil(totalSamples) || !output.Finish(error)) {
        return false;
    }
    return true;
}

}  // namespace orvia
