/*
 * Decodes a video file on a thread of its own and hands the pictures out when they are due. Run
 * reads the file's facts, DecodeSound turns the whole sound track into a clip, then DecodePictures
 * feeds a short queue that FrameAt empties; each step opens the file afresh and so starts at its
 * beginning. _mutex guards the state, the error and the queue, and _changed wakes the decoding
 * thread when there is room or it must stop. _info and _sound are written before the state becomes
 * Ready and not after, so the owner can read them from then on.
 */
#include "platform/VideoDecoder.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include "platform/FfmpegLibrary.h"

#include <cstring>

namespace orvia {

namespace {

// Only what a house ad comes in: a file on disk, WebM or MP4, these codecs. Anything else is
// refused before FFmpeg's other demuxers and decoders ever see the bytes.
constexpr const char* FormatWhitelist = "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2";
// Entries are decoder names, not formats: a format with two decoders, such as vp9 and libvpx-vp9,
// needs both listed.
constexpr const char* CodecWhitelist = "vp8,vp9,h264,libvpx,libvpx-vp9,vorbis,libvorbis,opus,libopus,aac";
constexpr int SoundRate = 44100;
constexpr int DecoderThreads = 2;
// Seconds a picture may lie ahead of the asked time and still count as due in FrameAt.
constexpr double DueTolerance = 0.002;

// The FFmpeg functions; only called once Probe or the decoding thread has made sure they loaded.
const FfmpegLibrary& Av() { return *FfmpegLibrary::Get(); }

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(code, text, sizeof(text));
    return text;
}

struct InputDeleter {
    // FFmpeg's free function also nulls the pointer it is given; here that is only the parameter's
    // own copy.
    void operator()(AVFormatContext* context) const { Av().avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { Av().avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { Av().av_packet_free(&packet); }
};
struct ResampleDeleter {
    void operator()(SwrContext* context) const { Av().swr_free(&context); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { Av().sws_freeContext(context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// An opened file with the decoder of one of its streams.
struct OpenStream {
    InputPtr Input;
    CodecPtr Codec;
    int Index = -1;
};

InputPtr OpenInput(const std::filesystem::path& path, std::string& error) {
    AVFormatContext* raw = Av().avformat_alloc_context();
    // The context frees these strings with FFmpeg's allocator, so they have to be made by it; a
    // pointer to the constant itself would be freed too.
    raw->format_whitelist = Av().av_strdup(FormatWhitelist);
    raw->codec_whitelist = Av().av_strdup(CodecWhitelist);
    // Only local files: a reference inside the container cannot make FFmpeg open a network
    // address.
    raw->protocol_whitelist = Av().av_strdup("file");
    // On failure avformat_open_input frees the context itself. That is why the raw pointer goes
    // into an InputPtr only after success; owning it earlier would free it twice.
    int code = Av().avformat_open_input(&raw, path.string().c_str(), nullptr, nullptr);
    if (code < 0) {
        error = "cannot open " + path.filename().string() + " as a video: " + AvError(code);
        return nullptr;
    }
    InputPtr input(raw);
    code = Av().avformat_find_stream_info(input.get(), nullptr);
    if (code < 0) {
        error = "cannot read the streams of " + path.filename().string() + ": " + AvError(code);
        return nullptr;
    }
    return input;
}

// Opens the decoder of the file's best stream of `type`; Index stays -1 when there is none.
bool OpenDecoder(OpenStream& stream, AVMediaType type, std::string& error) {
    const AVCodec* codec = nullptr;
    const int index = Av().av_find_best_stream(stream.Input.get(), type, -1, -1, &codec, 0);
    // A missing stream is not an error here. DecodeSound then goes on without a clip, while
    // DecodePictures fails on its own check of Index.
    if (index < 0 || !codec) {
        return true;
    }
    stream.Codec.reset(Av().avcodec_alloc_context3(codec));
    Av().avcodec_parameters_to_context(stream.Codec.get(), stream.Input->streams[index]->codecpar);
    // Has to be set before avcodec_open2, which reads it when it sets up the decoder's threads.
    stream.Codec->thread_count = type == AVMEDIA_TYPE_VIDEO ? DecoderThreads : 1;
    const int code = Av().avcodec_open2(stream.Codec.get(), codec, nullptr);
    if (code < 0) {
        error = std::string("cannot open the ") + codec->name + " decoder: " + AvError(code);
        return false;
    }
    stream.Index = index;
    return true;
}

// Length in seconds, from the stream if it has one, else from the container. The stream counts in
// its own time base (45000 ticks of 1/15000 s are 3 s), the container in units of 1/AV_TIME_BASE.
// An unknown length is negative in FFmpeg, so it fails both tests and gives 0, which ReadInfo
// refuses.
double DurationOf(const AVFormatContext* input, const AVStream* stream) {
    if (stream->duration > 0) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    return input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0.0;
}

// Opens the file, takes its facts from the headers and closes it again; no picture is decoded. An
// empty result comes with the reason in `error`.
std::optional<VideoInfo> ReadInfo(const std::filesystem::path& path, std::string& error) {
    OpenStream video;
    video.Input = OpenInput(path, error);
    if (!video.Input) {
        return std::nullopt;
    }
    const int index = Av().av_find_best_stream(video.Input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        error = path.filename().string() + " has no picture";
        return std::nullopt;
    }
    const AVStream* stream = video.Input->streams[index];
    VideoInfo info;
    info.Width = stream->codecpar->width;
    info.Height = stream->codecpar->height;
    info.Duration = DurationOf(video.Input.get(), stream);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The rate must stay above zero because DecodePictures divides by it; 30 is used when the file
    // gives none.
    info.FramesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    info.HasSound = Av().av_find_best_stream(video.Input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    info.Codec = Av().avcodec_get_name(stream->codecpar->codec_id);
    if (info.Width <= 0 || info.Height <= 0 || info.Width > VideoDecoder::MaxDimension ||
        info.Height > VideoDecoder::MaxDimension) {
        error = path.filename().string() + ": a picture of " + std::to_string(info.Width) + " x " +
                std::to_string(info.Height) + " is outside what the player shows";
        return std::nullopt;
    }
    // Written as a negated comparison so that a length that is not a number is refused as well.
    if (!(info.Duration > 0.0) || info.Duration > VideoDecoder::MaxDuration) {
        error = path.filename().string() + ": a length of " + std::to_string(info.Duration) + " s is outside 0.." +
                std::to_string(static_cast<int>(VideoDecoder::MaxDuration)) + " s";
        return std::nullopt;
    }
    return info;
}

// 16-bit stereo PCM wrapped in a WAV header, the form AudioClip reads.
std::string WavOf(const std::vector<std::int16_t>& samples) {
    // Fits in 32 bits: DecodeSound stops at 10,672,200 samples, about 21 MB.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::string wav(44 + dataBytes, '\0');
    // WAV numbers are little-endian, so the lowest byte is written first whatever the machine's
    // order.
    auto put32 = [&wav](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            wav[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    auto put16 = [&wav](std::size_t at, std::uint16_t value) {
        wav[at] = static_cast<char>(value & 0xFF);
        wav[at + 1] = static_cast<char>(value >> 8);
    };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    put32(4, 36 + dataBytes);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, SoundRate);
    // Bytes per second: two channels of two bytes make 4 bytes per moment, so 44100 * 4 = 176,400.
    put32(28, SoundRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, dataBytes);
    std::memcpy(wav.data() + 44, samples.data(), dataBytes);
    return wav;
}

}  // namespace

void VideoDecoder::FrameDeleter::operator()(AVFrame* frame) const { Av().av_frame_free(&frame); }

VideoDecoder::VideoDecoder(std::filesystem::path path) : _path(std::move(path)) {
    // Started in the body, when the other members already have their first values, because Run
    // uses them at once.
    _thread = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock: otherwise the decoding thread could test the flag, miss this change
        // and then go to sleep after the notify below, and the join would never return.
        _isStopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

VideoDecoder::State VideoDecoder::CurrentState() const {
    std::lock_guard lock(_mutex);
    return _state;
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

std::shared_ptr<AudioClip> VideoDecoder::Sound() const {
    std::lock_guard lock(_mutex);
    // _sound is written without the lock, so it is read only once the state says Ready. After a
    // failure the clip is withheld too.
    return _state == State::Ready ? _sound : nullptr;
}

std::optional<VideoInfo> VideoDecoder::Probe(const std::filesystem::path& path, std::string& error) {
    // Has to come first, because Av() dereferences the library pointer without a test.
    if (!FfmpegLibrary::Get()) {
        error = FfmpegLibrary::Error();
        return std::nullopt;
    }
    std::optional<VideoInfo> info = ReadInfo(path, error);
    if (!info) {
        return std::nullopt;
    }
    OpenStream video;
    video.Input = OpenInput(path, error);
    if (!video.Input || !OpenDecoder(video, AVMEDIA_TYPE_VIDEO, error)) {
        return std::nullopt;
    }
    PacketPtr packet(Av().av_packet_alloc());
    FramePtr frame(Av().av_frame_alloc());
    // A good file gives its first picture within its first packets; a few hundred is plenty.
    for (int packets = 0; packets < 600; ++packets) {
        // Sound packets count towards the limit as well, since the loop takes them in file order.
        const int read = Av().av_read_frame(video.Input.get(), packet.get());
        if (read < 0) {
            // A null packet tells the decoder that the input is over, so it gives out pictures it
            // was still holding back.
            Av().avcodec_send_packet(video.Codec.get(), nullptr);
        } else if (packet->stream_index != video.Index) {
            Av().av_packet_unref(packet.get());
            continue;
        } else {
            Av().avcodec_send_packet(video.Codec.get(), packet.get());
            Av().av_packet_unref(packet.get());
        }
        const int code = Av().avcodec_receive_frame(video.Codec.get(), frame.get());
        if (code == 0) {
            // FrameAt's owner sizes its texture by the header, so a file whose pictures differ is
            // turned away before it is played.
            if (frame->width != info->Width || frame->height != info->Height) {
                error = path.filename().string() + ": its pictures are not the size its header gives";
                return std::nullopt;
            }
            return info;
        }
        // EAGAIN only means that the decoder wants more packets. Any other code, or no picture
        // after the end of the file, is final.
        if (code != AVERROR(EAGAIN) || read < 0) {
            break;
        }
    }
    error = path.filename().string() + ": no picture could be decoded";
    return std::nullopt;
}

// Body of the decoding thread. It ends after the last picture is queued, on a failure, or soon
// after the destructor sets _isStopping.
void VideoDecoder::Run() {
    if (!FfmpegLibrary::Get()) {
        Fail(FfmpegLibrary::Error());
        return;
    }
    std::string error;
    std::optional<VideoInfo> info = ReadInfo(_path, error);
    if (!info) {
        Fail(std::move(error));
        return;
    }
    // Written without the lock; setting Ready under _mutex later makes it visible to the owner's
    // thread.
    _info = *info;
    // Sound has to come before pictures: the first queued picture sets Ready, which promises that
    // _sound is final, and DecodePictures then blocks whenever the queue is full.
    if ((_info.HasSound && !DecodeSound(error)) || !DecodePictures(error)) {
        Fail(std::move(error));
    }
}

// Ends the decoding with a reason. It can also follow Ready, when a later picture is broken:
// FrameAt then gives nothing more and IsFinished turns true. During destruction it stays silent,
// as an interrupted step may look like a failure.
void VideoDecoder::Fail(std::string error) {
    if (_isStopping) {
        return;
    }
    Log::Warning("[Video] {}", error);
    {
        std::lock_guard lock(_mutex);
        _state = State::Failed;
        _error = std::move(error);
    }
    _changed.notify_all();
}

bool VideoDecoder::DecodeSound(std::string& error) {
    OpenStream audio;
    audio.Input = OpenInput(_path, error);
    if (!audio.Input || !OpenDecoder(audio, AVMEDIA_TYPE_AUDIO, error)) {
        return false;
    }
    if (audio.Index < 0) {
        return true;
    }
    AVCodecContext* codec = audio.Codec.get();
    AVChannelLayout stereo;
    Av().av_channel_layout_default(&stereo, 2);
    SwrContext* rawResample = nullptr;
    if (Av().swr_alloc_set_opts2(&rawResample, &stereo, AV_SAMPLE_FMT_S16, SoundRate, &codec->ch_layout, codec->sample_fmt,
                            codec->sample_rate, 0, nullptr) < 0 ||
        Av().swr_init(rawResample) < 0) {
        Av().swr_free(&rawResample);
        error = "cannot convert the sound of " + _path.filename().string();
        return false;
    }
    std::unique_ptr<SwrContext, ResampleDeleter> resample(rawResample);
    // Counts single values, two per moment for stereo: (120 + 1) * 44100 * 2 = 10,672,200. The
    // extra second leaves room for sound that slightly outlasts the picture.
    const auto maxSamples = static_cast<std::size_t>((MaxDuration + 1.0) * SoundRate * 2);
    std::vector<std::int16_t> samples;
    // Only a guess to avoid regrowth, from the length in the header: a 15 s video reserves 15.5 *
    // 88200 = 1,367,100 values.
    samples.reserve(static_cast<std::size_t>((_info.Duration + 0.5) * SoundRate * 2));
    PacketPtr packet(Av().av_packet_alloc());
    FramePtr frame(Av().av_frame_alloc());
    // Takes out every sound frame the decoder has ready and appends it, converted, to `samples`;
    // false stops the decoding.
    auto drain = [&]() {
        while (Av().avcodec_receive_frame(codec, frame.get()) == 0) {
            // An upper bound per channel, not the exact number. The vector is grown to it so the
            // converter has space, then cut back to what was really made; a failed conversion adds
            // nothing.
            const int room = Av().swr_get_out_samples(resample.get(), frame->nb_samples);
            const std::size_t at = samples.size();
            if (room <= 0 || at + static_cast<std::size_t>(room) * 2 > maxSamples) {
                return false;
            }
            samples.resize(at + static_cast<std::size_t>(room) * 2);
            auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
            const int made = Av().swr_convert(resample.get(), &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            samples.resize(at + static_cast<std::size_t>(std::max(made, 0)) * 2);
        }
        return true;
    };
    bool isWithinLimit = true;
    while (!_isStopping && isWithinLimit && Av().av_read_frame(audio.Input.get(), packet.get()) >= 0) {
        // A packet the decoder rejects is passed over, so damaged sound leaves a gap rather than
        // refusing the video.
        if (packet->stream_index == audio.Index && Av().avcodec_send_packet(codec, packet.get()) >= 0) {
            isWithinLimit = drain();
        }
        Av().av_packet_unref(packet.get());
    }
    Av().avcodec_send_packet(codec, nullptr);
    isWithinLimit = isWithinLimit && drain();
    if (!isWithinLimit) {
        error = _path.filename().string() + ": the sound runs past the video's limit";
        return false;
    }
    _sound = AudioClip::FromBytes(_path.filename().string(), WavOf(samples));
    return true;
}

bool VideoDecoder::DecodePictures(std::string& error) {
    OpenStream video;
    video.Input = OpenInput(_path, error);
    if (!video.Input || !OpenDecoder(video, AVMEDIA_TYPE_VIDEO, error)) {
        return false;
    }
    if (video.Index < 0) {
        error = _path.filename().string() + " has no picture";
        return false;
    }
    AVCodecContext* codec = video.Codec.get();
    const AVStream* stream = video.Input->streams[video.Index];
    const double timeBase = av_q2d(stream->time_base);
    // Kept across pictures, so the converter is set up once and used again while size and format
    // stay the same.
    std::unique_ptr<SwsContext, ScaleDeleter> convert;
    std::optional<double> firstTime;
    double lastTime = -1.0;
    PacketPtr packet(Av().av_packet_alloc());

    // Hands one decoded picture to the player, waiting while enough are queued.
    auto deliver = [&](FramePtr frame) {
        if (frame->width != _info.Width || frame->height != _info.Height) {
            error = _path.filename().string() + ": its pictures change size";
            return false;
        }
        // Pictures already in the planar form the owner uploads are queued as they are; others,
        // such as 10-bit ones, are converted into a new frame first.
        if (frame->format != AV_PIX_FMT_YUV420P) {
            // sws_getCachedContext takes over the old context and either returns it or frees it,
            // so it must be released from the pointer before the call.
            convert.reset(Av().sws_getCachedContext(convert.release(), frame->width, frame->height,
                                               static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
            FramePtr planar(Av().av_frame_alloc());
            planar->format = AV_PIX_FMT_YUV420P;
            planar->width = frame->width;
            planar->height = frame->height;
            if (!convert || Av().av_frame_get_buffer(planar.get(), 0) < 0) {
                error = "cannot convert the pictures of " + _path.filename().string();
                return false;
            }
            Av().sws_scale(convert.get(), frame->data, frame->linesize, 0, frame->height, planar->data, planar->linesize);
            // sws_scale moves pixels only; without this the new frame would have no time.
            planar->best_effort_timestamp = frame->best_effort_timestamp;
            frame = std::move(planar);
        }
        const std::int64_t stamp = frame->best_effort_timestamp;
        double time = stamp == AV_NOPTS_VALUE ? lastTime + 1.0 / _info.FramesPerSecond : stamp * timeBase;
        if (!firstTime) {
            firstTime = time;
        }
        // Times count from the first picture and never go back: stamps of 0.5, 0.54 and 0.52 s
        // become 0, 0.04 and 0.04. FrameAt relies on the queue being in order.
        time = std::max(time - *firstTime, lastTime);
        lastTime = time;
        std::unique_lock lock(_mutex);
        // The thread sleeps here while four pictures wait, which bounds the memory used. FrameAt
        // wakes it by taking some, the destructor by setting the flag.
        _changed.wait(lock, [this] { return _isStopping || _queue.size() < QueuedFrames; });
        if (_isStopping) {
            return false;
        }
        _queue.emplace_back(time, std::move(frame));
        // The first picture makes the decoder Ready; setting it again for later ones changes
        // nothing.
        _state = State::Ready;
        return true;
    };
    auto drain = [&]() {
        while (true) {
            // A new frame each round, since deliver moves it into the queue. One packet may give
            // no picture or several.
            FramePtr frame(Av().av_frame_alloc());
            const int code = Av().avcodec_receive_frame(codec, frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return true;
            }
            if (code < 0) {
                error = _path.filename().string() + ": a picture cannot be decoded: " + AvError(code);
                return false;
            }
            if (!deliver(std::move(frame))) {
                return false;
            }
        }
    };
    while (!_isStopping) {
        const int read = Av().av_read_frame(video.Input.get(), packet.get());
        if (read < 0) {
            break;
        }
        if (packet->stream_index == video.Index) {
            const int sent = Av().avcodec_send_packet(codec, packet.get());
            Av().av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                error = _path.filename().string() + ": a picture cannot be decoded: " + AvError(sent);
                return false;
            }
            if (!drain()) {
                // deliver also returns false when the decoder is being destroyed. That counts as
                // success here, so that Run does not report an error that was never set.
                return _isStopping.load();
            }
        } else {
            Av().av_packet_unref(packet.get());
        }
    }
    // Ends the input so that pictures held back for reordering are still delivered.
    Av().avcodec_send_packet(codec, nullptr);
    if (!drain()) {
        return _isStopping.load();
    }
    std::lock_guard lock(_mutex);
    if (!firstTime) {
        error = _path.filename().string() + ": no picture could be decoded";
        return false;
    }
    // Set under the lock and only after the last picture was queued, so IsFinished cannot see it
    // too early.
    _isDecodingDone = true;
    return true;
}

const VideoDecoder::Picture* VideoDecoder::FrameAt(double seconds) {
    FramePtr due;
    double dueTime = 0.0;
    {
        std::lock_guard lock(_mutex);
        if (_state != State::Ready) {
            return nullptr;
        }
        // Containers keep times in whole milliseconds: a picture stamped 0.067 s is the one for
        // 1/15 s, not a frame late.
        const double dueBy = seconds + DueTolerance;
        // Each round replaces `due`, so late pictures are dropped and only the newest is shown:
        // with 0, 0.033 and 0.067 queued, asking for 0.07 returns 0.067. The very first picture is
        // taken whatever its time, so there is something to show at once.
        while (!_queue.empty() && (_queue.front().first <= dueBy || !_isAnyShown)) {
            dueTime = _queue.front().first;
            due = std::move(_queue.front().second);
            _queue.pop_front();
            _isAnyShown = true;
        }
    }
    if (!due) {
        return nullptr;
    }
    _changed.notify_all();
    // Frees the picture returned last, which is why its plane pointers end with this call.
    _shown = std::move(due);
    for (int i = 0; i < 3; ++i) {
        _picture.Planes[i] = _shown->data[i];
        // A pitch may be larger than the plane's width because FFmpeg pads its rows; an upload has
        // to use it as the row step.
        _picture.Pitches[i] = _shown->linesize[i];
    }
    _picture.Width = _shown->width;
    _picture.Height = _shown->height;
    _picture.Time = dueTime;
    return &_picture;
}

// A failed decoder counts as finished, so an owner waiting for the end is not held up. While
// Opening the answer is false. An empty queue alone is not enough, as the decoding may just be
// behind.
bool VideoDecoder::IsFinished(double seconds) const {
    std::lock_guard lock(_mutex);
    if (_state == State::Failed) {
        return true;
    }
    return _state == State::Ready && _isDecodingDone && _queue.empty() && seconds >= _info.Duration;
}

}  // namespace orvia
