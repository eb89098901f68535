/*
 * These tests check the game's sounds twice over: as the WAV files the build wrote and as buffers
 * rendered in the test itself. Most of them walk the recipe list, load each recipe's file through
 * one helper and measure the samples for length, loudness, silence at the ends and a smooth loop
 * seam. Others compare freshly encoded bytes with the files, send a small buffer through the
 * encoder and decoder, and set a loop's opening beside the whole loop. The rendered files must
 * exist under the build folder before the tests run.
 */
#include "synth/SoundSynth.h"
#include "synth/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvia {
namespace {

// Where the build rendered the clips (the orvia_sounds target runs before the tests are built).
std::filesystem::path RenderedClip(const std::string& fileName) {
    return std::filesystem::path(ORVIA_BINARY_DIR) / "generated" / "Sounds" / fileName;
}

std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps every byte as stored, which the byte-for-byte comparison needs. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed read is recorded without ending the test, and the caller gets a default-made buffer.
// Tests that index samples therefore assert the frame count first.
SampleBuffer ReadRendered(const ClipRecipe& recipe) {
    std::string error;
    auto clip = WavFile::Read(RenderedClip(recipe.FileName), error);
    EXPECT_TRUE(clip.has_value()) << error;
    return clip ? std::move(*clip) : SampleBuffer{};
}

// The RMS of the steps from one frame to the next over [first, first + count), both channels.
double StepRms(const SampleBuffer& clip, std::size_t first, std::size_t count) {
    double sum = 0.0;
    std::size_t steps = 0;
    // Both frames of a step must lie in the window and in the clip, so 4410 frames give 4409 steps
    // per channel. Adding 1 on the left, rather than subtracting it on the right, keeps the
    // unsigned arithmetic from wrapping on an empty clip.
    for (std::size_t frame = first; frame + 1 < first + count && frame + 1 < clip.Frames(); ++frame) {
        for (int channel = 0; channel < clip.Channels(); ++channel) {
            const double step = clip.At(frame + 1, channel) - clip.At(frame, channel);
            sum += step * step;
            ++steps;
        }
    }
    return steps ? std::sqrt(sum / static_cast<double>(steps)) : 0.0;
}

TEST(SynthTest, EveryClipIsRenderedIntoTheBuildTreeAtItsLengthWithoutClipping) {
    // Three effects plus the music loops: adding a recipe of another sort means changing this
    // count.
    ASSERT_EQ(SoundSynth::Recipes().size(), 3u + SoundSynth::MusicLoopCount);
    for (const ClipRecipe& recipe : SoundSynth::Recipes()) {
        SCOPED_TRACE(recipe.FileName);
        const SampleBuffer clip = ReadRendered(recipe);
        ASSERT_GT(clip.Frames(), 0u);
        EXPECT_EQ(clip.SampleRate(), 44100);
        // The length is rounded to the nearest frame, not cut: 0.5 s must give exactly 22050
        // frames.
        EXPECT_EQ(clip.Frames(), static_cast<std::size_t>(std::llround(recipe.Seconds * 44100)));
        if (recipe.Kind == ClipKind::Loop) {
            EXPECT_EQ(clip.Channels(), 2);
            EXPECT_GE(clip.Seconds(), 30.0);
            EXPECT_LE(clip.Seconds(), 60.0);
        } else {
            EXPECT_EQ(clip.Channels(), 1);
            EXPECT_LT(clip.Seconds(), 2.0) << "an effect must not hold up the next one";
        }
        EXPECT_LT(clip.Peak(), 0.99f) << "clipped";
        EXPECT_GT(clip.Peak(), 0.3f) << "too quiet to hear next to the others";
        EXPECT_GT(clip.Rms(), 0.05f);
    }
}

TEST(SynthTest, EffectsStartAndEndInSilenceAndDieAwayInTime) {
    struct Case {
        const char* fileName;
        // By then the clip has fallen below -40 dB of its peak for good.
        double silentAfter;
    };
    const Case cases[] = {{"ButtonClick.wav", 0.06}, {"FoundChime.wav", 1.6}, {"MissBuzz.wav", 0.4}};
    for (const auto& [fileName, silentAfter] : cases) {
        SCOPED_TRACE(fileName);
        // The begin and end come from separate calls, so Recipes() has to refer to the same
        // lasting sequence every time.
        const auto recipe = std::find_if(SoundSynth::Recipes().begin(), SoundSynth::Recipes().end(),
                                         [&](const ClipRecipe& r) { return r.FileName == fileName; });
        ASSERT_NE(recipe, SoundSynth::Recipes().end());
        ASSERT_EQ(recipe->Kind, ClipKind::Effect);
        const SampleBuffer clip = ReadRendered(*recipe);
        ASSERT_GT(clip.Frames(), 0u);
        EXPECT_LT(std::fabs(clip.At(0, 0)), 1e-3f);
        EXPECT_LT(std::fabs(clip.At(clip.Frames() - 1, 0)), 1e-3f);
        // -40 dB is a factor of 0.01 in amplitude, so a clip with a peak of 0.8 counts as quiet at
        // 0.008 and below.
        const float quiet = 0.01f * clip.Peak();
        std::size_t lastLoud = 0;
        // The scan runs to the end because a wave passes through zero all the time; only the last
        // loud frame tells when the sound has died away. At 44100 Hz the click's 0.06 s is frame
        // 2646.
        for (std::size_t frame = 0; frame < clip.Frames(); ++frame) {
            if (std::fabs(clip.At(frame, 0)) > quiet) {
                lastLoud = frame;
            }
        }
        EXPECT_LE(static_cast<double>(lastLoud) / clip.SampleRate(), silentAfter);
    }
}

TEST(SynthTest, MusicLoopsJoinThemselvesWithoutAClickOrAGap) {
    for (const ClipRecipe& recipe : SoundSynth::Recipes()) {
        if (recipe.Kind != ClipKind::Loop) {
            continue;
        }
        SCOPED_TRACE(recipe.FileName);
        const SampleBuffer clip = ReadRendered(recipe);
        // More than a second of music keeps the windows below inside the clip, and keeps the
        // unsigned subtractions from wrapping.
        ASSERT_GT(clip.Frames(), 44100u);
        const std::size_t last = clip.Frames() - 1;
        const std::size_t around = 4410;  // 100 ms
        // The seam, last frame to first, is a step like any other of the music around it.
        const double neighbours = 0.5 * (StepRms(clip, 0, around) + StepRms(clip, last - around, around));
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_LT(std::fabs(clip.At(0, channel)), 0.01f) << "starts near zero";
            EXPECT_LT(std::fabs(clip.At(last, channel)), 0.02f) << "ends near zero";
            // The bound follows the music: a loop with large steps near its ends may have a larger
            // step at the seam than a smooth one.
            EXPECT_LT(std::fabs(clip.At(last, channel) - clip.At(0, channel)), 3.0 * neighbours);
        }
        // No click anywhere, the seam included: a jump in the wave stands out in its second
        // difference (taken round the loop) far above what attacks and bells make. A voice or echo
        // that failed to wrap round leaves such a jump inside the file, not only at its ends.
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const std::size_t frames = clip.Frames();
            double sum = 0.0;
            double worst = 0.0;
            std::size_t worstFrame = 0;
            for (std::size_t frame = 0; frame < frames; ++frame) {
                // Adding frames before subtracting 1 avoids an unsigned wrap at frame 0, whose
                // left neighbour is the last frame. A steady ramp such as 0.1, 0.2, 0.3 bends by
                // 0, while 0, 0, 0.5 bends by 0.5.
                const double bend = clip.At((frame + 1) % frames, channel) - 2.0 * clip.At(frame, channel) +
                                    clip.At((frame + frames - 1) % frames, channel);
                sum += bend * bend;
                if (std::fabs(bend) > worst) {
                    worst = std::fabs(bend);
                    worstFrame = frame;
                }
            }
            const double typical = std::sqrt(sum / static_cast<double>(frames));
            // The comparison is strict, so a wholly silent loop fails too: 0 is not less than 0.
            EXPECT_LT(worst, 15.0 * typical) << "a click at frame " << worstFrame;
        }
        // And the music does not fade out and in again to hide the seam.
        const float edges = 0.5f * (clip.Rms(0, 22050) + clip.Rms(clip.Frames() - 22050, 22050));
        EXPECT_GT(edges, 0.5f * clip.Rms());
    }
}

TEST(SynthTest, RenderingIsDeterministicAndMatchesWhatTheBuildWrote) {
    // The effects and one loop, rendered here, give the bytes the build's own run wrote.
    const ClipRecipe* checked[] = {&SoundSynth::Recipes()[0], &SoundSynth::Recipes()[1], &SoundSynth::Recipes()[2],
                                   &SoundSynth::Recipes()[3]};
    for (const ClipRecipe* recipe : checked) {
        SCOPED_TRACE(recipe->FileName);
        const std::string rendered = WavFile::Encode(recipe->Render());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
        EXPECT_TRUE(rendered == ReadBytes(RenderedClip(recipe->FileName)));
    }
    // Two renderings in one process would differ if the first left behind state that the second
    // picked up.
    EXPECT_TRUE(WavFile::Encode(SoundSynth::ButtonClick()) == WavFile::Encode(SoundSynth::ButtonClick()));
}

TEST(SynthTest, WavFilesRoundTripAndForeignDataIsRefused) {
    // Five frames of two channels hold ten samples, exactly as many as the values copied in.
    SampleBuffer stereo(5, 2, 22050);
    const float values[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.001f, -0.75f, 0.9f, -0.1f};
    std::copy(std::begin(values), std::end(values), stereo.Samples().begin());
    std::string error;
    const auto decoded = WavFile::Decode(WavFile::Encode(stereo), error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->Channels(), 2);
    EXPECT_EQ(decoded->SampleRate(), 22050);
    ASSERT_EQ(decoded->Samples().size(), stereo.Samples().size());
    for (std::size_t i = 0; i < stereo.Samples().size(); ++i) {
        // 16-bit storage cannot keep every value: 0.001 is 32.767 steps of 1/32767, so an error of
        // up to one step is allowed.
        EXPECT_NEAR(decoded->Samples()[i], stereo.Samples()[i], 1.0 / 32767);
    }

    const std::string good = WavFile::Encode(stereo);
    std::string eightBit = good;
    eightBit[34] = 8;  // bits per sample
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The cuts rely on the layout Encode writes: 12 bytes of RIFF header, 8 of chunk header and 16
    // of format make 36, so cutting there drops the data chunk whole. Losing only the last 3 bytes
    // leaves a data chunk that claims more than the file holds.
    const Case cases[] = {
        {"empty", "", "RIFF"},
        {"not a wave", "RIFF\x04\0\0\0AVI LIST", "RIFF"},
        {"8-bit samples", eightBit, "16-bit"},
        {"cut inside the data", good.substr(0, good.size() - 3), "past the end"},
        {"no data chunk", good.substr(0, 36), "no data"},
    };
    for (const auto& [name, bytes, reason] : cases) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_FALSE(WavFile::Decode(bytes, why).has_value());
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
}

TEST(SynthTest, ALoopsOpeningCoversTheClipWithTheLoopsOwnMusicAndLessThanTheWholeLoop) {
    // The position among the loop recipes is taken as the index that MusicLoopOpening expects, so
    // both must keep the same order.
    std::vector<const ClipRecipe*> loops;
    for (const ClipRecipe& recipe : SoundSynth::Recipes()) {
        if (recipe.Kind == ClipKind::Loop) {
            loops.push_back(&recipe);
        }
    }
    ASSERT_EQ(loops.size(), static_cast<std::size_t>(SoundSynth::MusicLoopCount));
    for (int index = 0; index < SoundSynth::MusicLoopCount; ++index) {
        SCOPED_TRACE(index);
        // The whole loop as the build wrote it.
        const SampleBuffer whole = ReadRendered(*loops[static_cast<std::size_t>(index)]);
        for (const double seconds : {2.0, 6.0}) {
            SCOPED_TRACE(seconds);
            const SampleBuffer opening = SoundSynth::MusicLoopOpening(index, seconds);
            // The opening may run longer than asked but not shorter: 2.0 s at 44100 Hz needs at
            // least 88200 frames.
            EXPECT_GE(opening.Frames(), static_cast<std::size_t>(seconds * opening.SampleRate()));
            EXPECT_LT(opening.Frames(), whole.Frames());
            EXPECT_EQ(opening.Channels(), 2);
            EXPECT_LT(std::fabs(opening.At(0, 0)), 0.01f) << "starts near zero";
            // As loud as the loop it comes from: the same voices, not a fading fragment.
            EXPECT_GT(opening.Rms(), 0.6f * whole.Rms());
            EXPECT_LT(opening.Rms(), 1.6f * whole.Rms());
        }
    }
}

}  // namespace
}  // namespace orvia
