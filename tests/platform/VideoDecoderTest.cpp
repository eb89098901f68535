/*
 * Encodes a short clip with known pictures and sound, then plays it back through the decoder and
 * compares. Decoding runs on a thread of its own, so the tests poll its state and its pictures
 * with a time limit instead of expecting them at once. The clip changes from dark to bright
 * halfway, which lets a picture's brightness tell which half it came from. Broken files and a
 * decoder dropped in mid-stream are covered as well.
 */
#include "platform/VideoDecoder.h"

#include "ads/VideoEncoder.h"
#include "engine/audio/AudioClip.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace orvia {
namespace {

using testing::TempFolder;
using testing::WriteText;

constexpr int Fps = 15;
constexpr int Frames = 30;

// Two seconds: dark for the first second, bright for the second, with a tone all through.
void WriteTestVideo(const std::filesystem::path& path, VideoContainer container) {
    VideoEncodeOptions options;
    options.Container = container;
    options.Width = 64;
    options.Height = 96;
    options.FramesPerSecond = Fps;
    options.FrameCount = Frames;
    // Interleaved stereo: sample rate times 2 seconds times 2 channels. Each pass of the loop
    // below writes one value to both channels.
    std::vector<float> tone(static_cast<std::size_t>(options.SampleRate) * 2 * 2);
    for (std::size_t i = 0; i < tone.size() / 2; ++i) {
        tone[i * 2] = tone[i * 2 + 1] = 0.3f * static_cast<float>(std::sin(i * 2.0 * 3.14159265 * 440.0 / options.SampleRate));
    }
    std::string error;
    // A failed ASSERT leaves only this helper, not the calling test, which would carry on without
    // a usable file.
    ASSERT_TRUE(VideoEncoder::Encode(
        path, options,
        [](int index, std::uint8_t* pixels, int pitch) {
            // Pictures 0 to 14 get the grey value 30 and pictures 15 to 29 get 220.
            const std::uint8_t value = index < Frames / 2 ? 30 : 220;
            for (int y = 0; y < 96; ++y) {
                for (int x = 0; x < 64 * 4; ++x) {
                    // Rows are addressed through the pitch, which may be larger than the 256 bytes
                    // of a row. Each fourth byte is the alpha value and stays opaque.
                    pixels[y * pitch + x] = (x % 4 == 3) ? 255 : value;
                }
            }
        },
        tone, error))
        << error;
}

// Waits for the decoding thread (not for an animation): it either gets there or the test fails.
template <typename Condition>
bool WaitFor(Condition condition) {
    // 1000 rounds of 5 ms give the thread at least 5 seconds. The condition is tried once more
    // after the last sleep.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class VideoDecoderTest : public ::testing::TestWithParam<VideoContainer> {};

TEST_P(VideoDecoderTest, HandsOutEveryPictureInOrderAtItsTimeWithTheSound) {
    TempFolder folder;
    const auto path = folder / (GetParam() == VideoContainer::Webm ? "clip.webm" : "clip.mp4");
    WriteTestVideo(path, GetParam());

    VideoDecoder decoder(path);
    ASSERT_TRUE(WaitFor([&] { return decoder.CurrentState() != VideoDecoder::State::Opening; }));
    ASSERT_EQ(decoder.CurrentState(), VideoDecoder::State::Ready) << decoder.Error();
    EXPECT_EQ(decoder.Info().Width, 64);
    EXPECT_EQ(decoder.Info().Height, 96);
    EXPECT_NEAR(decoder.Info().Duration, 2.0, 0.1);
    EXPECT_EQ(decoder.Info().Codec, GetParam() == VideoContainer::Webm ? "vp8" : "h264");
    ASSERT_TRUE(decoder.Info().HasSound);
    ASSERT_NE(decoder.Sound(), nullptr);
    // 16-bit stereo at 44.1 kHz for about two seconds.
    EXPECT_NEAR(static_cast<double>(decoder.Sound()->ByteSize()), 2.0 * 44100 * 4, 44100 * 4 * 0.1);

    std::vector<double> times;
    std::vector<int> brightness;
    for (int step = 0; step < Frames; ++step) {
        const double now = static_cast<double>(step) / Fps;
        const VideoDecoder::Picture* picture = nullptr;
        // The pointer is kept from inside the condition because a picture is handed out once;
        // asking again for the same moment returns null.
        ASSERT_TRUE(WaitFor([&] { return (picture = decoder.FrameAt(now)) != nullptr; })) << "nothing at " << now;
        EXPECT_LE(picture->Time, now + 0.002);
        times.push_back(picture->Time);
        // Plane 0 is luma, and row 48, column 32 is the middle of the 64 by 96 picture, away from
        // the edges.
        brightness.push_back(picture->Planes[0][picture->Pitches[0] * 48 + 32]);
        EXPECT_EQ(decoder.FrameAt(now), nullptr) << "the same moment twice gives nothing new";
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], static_cast<double>(i) / Fps, 0.01) << i;
        // The threshold of 128 lies between the two greys with room for compression loss. Picture
        // 14 must be below it and picture 15 above.
        EXPECT_EQ(brightness[i] > 128, i >= Frames / 2) << "picture " << i << " has luma " << brightness[i];
    }
    EXPECT_FALSE(decoder.IsFinished(1.5));
    ASSERT_TRUE(WaitFor([&] { return decoder.IsFinished(decoder.Info().Duration); }));
    EXPECT_EQ(decoder.FrameAt(10.0), nullptr) << "no picture after the last";
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoDecoderTest, ::testing::Values(VideoContainer::Webm, VideoContainer::Mp4));

TEST(VideoDecoderFailureTest, RefusesWhatIsNotAPlayableVideo) {
    TempFolder folder;
    WriteTestVideo(folder / "good.webm", VideoContainer::Webm);
    const std::string good = testing::ReadText(folder / "good.webm");
    WriteText(folder / "text.webm", "this is not a video at all");
    // The first 200 bytes of a real file: it begins like a video but breaks off early.
    WriteText(folder / "cut.webm", good.substr(0, 200));
    const char* cases[] = {"missing.webm", "text.webm", "cut.webm"};
    for (const char* name : cases) {
        std::string error;
        EXPECT_FALSE(VideoDecoder::Probe(folder / name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        VideoDecoder decoder(folder / name);
        // Opening a bad file does not throw from the constructor; the failure shows up later as a
        // state.
        EXPECT_TRUE(WaitFor([&] { return decoder.CurrentState() == VideoDecoder::State::Failed; })) << name;
        EXPECT_EQ(decoder.FrameAt(0.0), nullptr);
        // A failed decoder counts as finished from the start, so a caller waiting for the end is
        // not left hanging.
        EXPECT_TRUE(decoder.IsFinished(0.0));
    }
    std::string error;
    const auto info = VideoDecoder::Probe(folder / "good.webm", error);
    // The uncut file passes the same probe, so the refusal of its first 200 bytes is due to the
    // cut.
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->Width, 64);
}

TEST(VideoDecoderFailureTest, StopsPromptlyWhenDroppedHalfWay) {
    TempFolder folder;
    WriteTestVideo(folder / "clip.mp4", VideoContainer::Mp4);
    auto decoder = std::make_unique<VideoDecoder>(folder / "clip.mp4");
    // Taking the first picture proves that decoding is under way, with most of the 30 pictures
    // still to come.
    ASSERT_TRUE(WaitFor([&] { return decoder->FrameAt(0.0) != nullptr; }));
    // Its thread now waits for room in a full queue; destruction must wake and join it.
    decoder.reset();
}

}  // namespace
}  // namespace orvia
