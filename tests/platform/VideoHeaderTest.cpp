/*
 * Encodes small videos in a temporary folder and checks what VideoHeader::Read makes of them. One
 * test compares the header with VideoDecoder::Probe on the same file, so the two readers have to
 * agree on size, codec, sound and duration. The other feeds Read missing, damaged and oversized
 * files and checks that it fails with a message that gives the reason and the file. Both run once
 * per container, with the parameter choosing the encoder's container and the file extension
 * together.
 */
#include "platform/VideoHeader.h"

#include "ads/VideoEncoder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using testing::TempFolder;
using testing::WriteText;

// A grey video with silence, encoded as the house network's videos are.
void WriteVideo(const std::filesystem::path& path, VideoContainer container, int width, int height, int fps,
                int frames) {
    VideoEncodeOptions options;
    options.Container = container;
    options.Width = width;
    options.Height = height;
    options.FramesPerSecond = fps;
    options.FrameCount = frames;
    std::string error;
    // A fatal assertion only leaves this helper, not the calling test, so after a failed encode
    // the test goes on and fails again when it reads the file.
    ASSERT_TRUE(VideoEncoder::Encode(
        path, options,
        [width, height](int, std::uint8_t* pixels, int pitch) {
            // Rows start pitch bytes apart, which need not equal width * 4, so each row is filled
            // on its own.
            for (int y = 0; y < height; ++y) {
                std::fill(pixels + y * pitch, pixels + y * pitch + width * 4, std::uint8_t{128});
            }
        },
        {}, error))
        << error;
}

std::string NameFor(VideoContainer container, std::string_view stem) {
    return std::string(stem) + (container == VideoContainer::Webm ? ".webm" : ".mp4");
}

class VideoHeaderTest : public ::testing::TestWithParam<VideoContainer> {};

// FFmpeg's own reading of the file is the measure.
TEST_P(VideoHeaderTest, ReadsWhatFfmpegReadsWithoutIt) {
    TempFolder folder;
    const auto path = folder / NameFor(GetParam(), "clip");
    WriteVideo(path, GetParam(), 64, 96, 15, 30);
    std::string error;
    const auto header = VideoHeader::Read(path, error);
    ASSERT_TRUE(header) << error;
    const auto probed = VideoDecoder::Probe(path, error);
    ASSERT_TRUE(probed) << error;
    EXPECT_EQ(header->Width, probed->Width);
    EXPECT_EQ(header->Height, probed->Height);
    EXPECT_EQ(header->Codec, probed->Codec);
    EXPECT_EQ(header->HasSound, probed->HasSound);
    EXPECT_NEAR(header->Duration, probed->Duration, 0.1);
    // 30 frames at 15 frames per second last 2 seconds. The fixed number catches an error that
    // both readers would share.
    EXPECT_NEAR(header->Duration, 2.0, 0.1);
}

TEST_P(VideoHeaderTest, RefusesWhatThePlayerWouldNotShow) {
    TempFolder folder;
    const VideoContainer container = GetParam();
    WriteVideo(folder / NameFor(container, "good"), container, 64, 96, 15, 30);
    const std::string good = testing::ReadText(folder / NameFor(container, "good"));
    WriteText(folder / NameFor(container, "text"), "this is not a video at all, only words");
    WriteText(folder / NameFor(container, "start"), good.substr(0, 200));
    WriteText(folder / NameFor(container, "half"), good.substr(0, good.size() / 2));
    WriteVideo(folder / NameFor(container, "wide"), container, VideoDecoder::MaxDimension + 16, 16, 15, 2);
    // At one frame per second the frame count is also the length in seconds, so this video runs 2
    // seconds past the limit.
    WriteVideo(folder / NameFor(container, "long"), container, 16, 16, 1,
               static_cast<int>(VideoDecoder::MaxDuration) + 2);

    const struct {
        const char* stem;
        const char* reason;
    } cases[] = {
        {"missing", "cannot open"},
        {"text", "is not a WebM or MP4 video"},
        {"start", ""},
        {"half", "cut off"},
        {"wide", "is outside what the player shows"},
        {"long", "s is outside 0..120 s"},
    };
    // No file is written for "missing". The error string is new for each case, so a message left
    // by an earlier one cannot satisfy the checks.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(VideoHeader::Read(folder / NameFor(container, c.stem), error)) << c.stem;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.stem << ": " << error;
        EXPECT_NE(error.find(c.stem), std::string::npos) << "the message names the file: " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoHeaderTest, ::testing::Values(VideoContainer::Webm, VideoContainer::Mp4));

}  // namespace
}  // namespace orvia
