/*
 * Produces a set of house ads for a list of subjects: still interstitials and banners as JPEG
 * files, two rewarded videos, and a manifest that lists them. Generate starts one thread for each
 * video and each subject; a thread draws from its own forked random stream and writes to its own
 * job slot. Pictures are built in layers: a source picture is cropped, shaded or veiled, then
 * type, glyph and button are composited on top. After all threads are joined, the finished jobs
 * are gathered in subject order into the inventory, which is then written out as JSON.
 */
#include "ads/DemoAds.h"

#include "ads/VideoEncoder.h"
#include "demo/PictureLibrary.h"
#include "engine/core/Log.h"
#include "image/ImageOps.h"
#include "image/TextRenderer.h"
#include "synth/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

namespace orvia {

namespace {

constexpr const char* GameName = "Orvia Hidden Objects";
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Accent{74, 128, 208, 255};
constexpr Rgba Ink{44, 52, 70, 255};

// The picture a subject's ads are drawn over, loaded once: its photograph made opaque, or a
// generated landscape.
Surface SourcePicture(const DemoAdSubject& subject, const PictureLibrary& pictures, const DemoAdsOptions& options,
                      DemoRandom& random, std::string& error) {
    // A negative index means the subject has no photograph and gets a generated picture. An index
    // past the end of the library makes at() throw. A photograph that fails to load comes back as
    // an empty surface with the reason in error, which callers test for.
    if (subject.Photo >= 0) {
        Surface photo = Surface::Load(pictures.Photos().at(static_cast<std::size_t>(subject.Photo)).Path, error);
        if (photo) {
            ImageOps::Flatten(photo, {128, 128, 128, 255});
        }
        return photo;
    }
    // Square and as large as the largest thing cut from it.
    const int side = std::max({options.InterstitialLongSide, options.VideoWidth * 2, options.VideoHeight,
                               options.BannerWidth});
    std::string slug;
    return PictureLibrary::Generate(side, side, random, slug);
}

// The source cut to width x height around a focus of its own.
Surface PictureFor(const Surface& source, int width, int height, DemoRandom& random) {
    return ImageOps::CoverResize(source, width, height, random.Uniform(0.3f, 0.7f), random.Uniform(0.3f, 0.7f));
}

// Darkens the picture toward its top and bottom edges, where the text goes, so white type reads
// on any photograph.
void ShadeForText(Surface& picture, float top, float bottom) {
    const int height = picture.Height();
    for (int y = 0; y < height; ++y) {
        // t runs from 0 at the top row to 1 at the bottom; the max avoids a division by zero on a
        // picture one row high. The top shade fades out at t = 0.35 and the bottom one starts at
        // 0.5, so the band between keeps its colours.
        const float t = static_cast<float>(y) / std::max(1, height - 1);
        const float topShade = top * std::clamp(1.0f - t / 0.35f, 0.0f, 1.0f);
        const float bottomShade = bottom * std::clamp((t - 0.5f) / 0.5f, 0.0f, 1.0f);
        const float keep = 1.0f - std::max(topShade, bottomShade);
        for (int x = 0; x < picture.Width(); ++x) {
            std::uint8_t* pixel = picture.PixelAt(x, y);
            for (int c = 0; c < 3; ++c) {
                // Colours move toward 10 rather than pure black, and alpha is left alone. With a
                // top shade of 0.55, keep is 0.45 on the first row, and a white channel becomes
                // 255 * 0.45 + 10 * 0.55 = 120.
                pixel[c] = static_cast<std::uint8_t>(pixel[c] * keep + 10.0f * (1.0f - keep));
            }
        }
    }
}

// A filled rounded rectangle with soft edges.
void FillRounded(Surface& target, PixelRect rect, int radius, Rgba colour) {
    Surface pill = Surface::Create(rect.Width, rect.Height);
    for (int y = 0; y < rect.Height; ++y) {
        for (int x = 0; x < rect.Width; ++x) {
            // Each pixel centre is measured against the nearest point of the rectangle shrunk by
            // the radius, so straight edges and corners share one formula. With radius 10 in a
            // 40x40 shape, pixel (0, 0) is 13.4 from (10, 10) and gets no coverage, while pixel
            // (0, 10) is 9.5 away and is fully covered. The radius must not exceed half of either
            // side, or clamp would get a lower bound above its upper one.
            const float cx = std::clamp(x + 0.5f, static_cast<float>(radius), static_cast<float>(rect.Width - radius));
            const float cy = std::clamp(y + 0.5f, static_cast<float>(radius), static_cast<float>(rect.Height - radius));
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (coverage > 0.0f) {
                pill.Set(x, y, {colour.R, colour.G, colour.B, static_cast<std::uint8_t>(colour.A * coverage)});
            }
        }
    }
    ImageOps::Composite(target, pill, rect.X, rect.Y);
}

// An empty piece is skipped, so callers can pass the result of a text render straight in even when
// no font is available.
void PlaceCentred(Surface& target, const Surface& piece, int centreX, int top) {
    if (piece) {
        ImageOps::Composite(target, piece, centreX - piece.Width() / 2, top);
    }
}

// Scales the glyph so its longer side matches side, then adds a glow: a 128x64 glyph with side 256
// becomes 256x128 with a glow of 18. The result is empty if the subject has no glyph or it cannot
// be rendered. Callers position it by its returned size, not by side.
Surface Glyph(const DemoAdSubject& subject, const EmojiRenderer& emoji, int side) {
    const Surface glyph = subject.Glyph.empty() ? Surface() : emoji.Render(subject.Glyph);
    if (!glyph) {
        return {};
    }
    const float scale = static_cast<float>(side) / std::max(glyph.Width(), glyph.Height());
    // The lower bound of 1 keeps a very narrow glyph from being truncated to a size of zero.
    Surface scaled = ImageOps::Resize(glyph, std::max(1, static_cast<int>(glyph.Width() * scale)),
                                      std::max(1, static_cast<int>(glyph.Height() * scale)));
    return ImageOps::Glow(scaled, std::max(2, side / 14), {255, 255, 255, 200});
}

std::string Headline(const DemoAdSubject& subject) {
    return subject.IsUpcomingPack ? "New pictures are coming" : "Explore " + subject.Title;
}

std::string Tagline(const DemoAdSubject& subject) {
    return subject.IsUpcomingPack ? "A whole new pack, free to play" : "Hidden objects in every picture";
}

// A call-to-action button: a pill with its label.
void DrawButton(Surface& target, const TextRenderer& text, const std::string& label, int centreX, int top, int height) {
    const Surface caption = text.Render(label, height * 45 / 100, White);
    // Adding one height leaves half a height free on each side of the label, which is what the
    // round ends take up. A caption 120 wide on a button 100 high gives a width of 220 and a
    // radius of 50. Without a caption the pill is twice as wide as high. The width is thus at
    // least the height, as the radius of FillRounded needs.
    const int width = (caption ? caption.Width() : height) + height;
    FillRounded(target, {centreX - width / 2, top, width, height}, height / 2, Accent);
    if (caption) {
        ImageOps::Composite(target, caption, centreX - caption.Width() / 2, top + (height - caption.Height()) / 2);
    }
}

// Handles both orientations by deriving type sizes and spacing from the shorter side. The random
// stream is taken by value, so drawing here does not advance the caller's.
Surface DrawInterstitial(const DemoAdSubject& subject, const Surface& source, const TextRenderer& text,
                         const EmojiRenderer& emoji, int width, int height, DemoRandom random) {
    Surface art = PictureFor(source, width, height, random);
    ShadeForText(art, 0.55f, 0.7f);
    const int unit = std::min(width, height);
    const int centre = width / 2;
    const bool isPortrait = height >= width;
    PlaceCentred(art, text.RenderFitting(GameName, unit / 16, width * 9 / 10, White), centre, unit / 14);
    const Surface glyph = Glyph(subject, emoji, isPortrait ? unit / 4 : unit / 5);
    if (glyph) {
        const int middle = isPortrait ? height / 2 - unit / 12 : unit * 3 / 10;
        ImageOps::Composite(art, glyph, centre - glyph.Width() / 2, middle - glyph.Height() / 2);
    }
    // The text block is anchored to the bottom edge. At 1080x1920 the unit is 1080, so the
    // headline starts at 1920 - 594 = 1326, the tagline at 1461 and the button at 1569, ending at
    // 1689. In landscape the block begins slightly lower relative to the unit, to leave room for
    // the glyph.
    const int textTop = height - unit * (isPortrait ? 11 : 10) / 20;
    const Surface headline = text.RenderFitting(Headline(subject), unit / 11, width * 9 / 10, White);
    PlaceCentred(art, headline, centre, textTop);
    const Surface tagline = text.RenderFitting(Tagline(subject), unit / 24, width * 9 / 10, {230, 234, 242, 255});
    PlaceCentred(art, tagline, centre, textTop + unit / 8);
    DrawButton(art, text, subject.IsUpcomingPack ? "Remind me" : "Play now", centre, textTop + unit * 9 / 40, unit / 9);
    return art;
}

// One banner frame: the photograph as a strip with the glyph at the left, the text in the middle
// and the button at the right.
Surface DrawBanner(const DemoAdSubject& subject, const Surface& source, const TextRenderer& text,
                   const EmojiRenderer& emoji, int width, int height, const std::string& line, DemoRandom random) {
    Surface art = PictureFor(source, width, height, random);
    // A light veil keeps the dark type readable on the photograph.
    Surface veil = Surface::Create(width, height, {255, 255, 255, 190});
    ImageOps::Composite(art, veil, 0, 0);
    const Surface glyph = Glyph(subject, emoji, height * 7 / 10);
    int left = height / 6;
    if (glyph) {
        ImageOps::Composite(art, glyph, left, (height - glyph.Height()) / 2);
        left += glyph.Width() + height / 8;
    }
    const int buttonHeight = height * 55 / 100;
    // This caption is rendered only to learn how wide the button will be. The text size and width
    // formula must match those in DrawButton, or the title could run under the button.
    const Surface caption = text.Render("Play", buttonHeight * 45 / 100, White);
    const int buttonWidth = (caption ? caption.Width() : buttonHeight) + buttonHeight;
    const int buttonLeft = width - buttonWidth - height / 5;
    // The title gets what is left between glyph and button, less a small gap, and at least 8
    // pixels so the width never turns zero or negative. For a 640x100 banner with a 70 wide glyph
    // and a 100 wide button, left is 98 and buttonLeft 520, which leaves 406.
    const Surface title = text.RenderFitting(line, height * 30 / 100, std::max(8, buttonLeft - left - height / 6), Ink);
    if (title) {
        ImageOps::Composite(art, title, left, (height - title.Height()) / 2);
    }
    DrawButton(art, text, "Play", buttonLeft + buttonWidth / 2, (height - buttonHeight) / 2, buttonHeight);
    return art;
}

// The soundtrack: the opening of one of the game's music loops, faded in and out.
std::vector<float> Soundtrack(int loop, double seconds, int sampleRate) {
    SampleBuffer music = SoundSynth::MusicLoopOpening(loop, seconds);
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> samples(frames * 2, 0.0f);
    const std::size_t available = music.Frames();
    const auto fadeIn = static_cast<std::size_t>(0.3 * sampleRate);
    const auto fadeOut = static_cast<std::size_t>(1.5 * sampleRate);
    // Produces interleaved stereo of exactly the requested length. Music shorter than that is
    // repeated through the modulo; if there is none at all, the loop is skipped and the zeroed
    // buffer stays silent.
    for (std::size_t i = 0; i < frames && available > 0; ++i) {
        const std::size_t at = i % available;
        float gain = 0.8f;
        if (i < fadeIn) {
            gain *= static_cast<float>(i) / fadeIn;
        }
        // Written as a sum because frames - fadeOut would wrap around in unsigned arithmetic for a
        // clip shorter than the fade. At 48000 samples a second the fade covers 72000 frames, so
        // 36000 frames before the end the gain is 0.8 * 0.5 = 0.4. In a very short clip both fades
        // apply and multiply.
        if (i + fadeOut > frames) {
            gain *= static_cast<float>(frames - i) / fadeOut;
        }
        for (int c = 0; c < 2; ++c) {
            // Mono music is copied to both sides, since the channel index is capped at the last
            // one present.
            samples[i * 2 + c] = music.At(at, std::min(c, music.Channels() - 1)) * gain;
        }
    }
    return samples;
}

// The pictures of a rewarded video, prepared once: a photograph wider than the frame that pans
// slowly from one side to the other, and a fixed layer of type over it.
class PanningVideo {
public:
    // Does the costly drawing once, so that Draw has only to copy and blend. It must return true
    // before Draw is used; on failure error holds the reason from loading the picture.
    bool Prepare(const DemoAdSubject& subject, const PictureLibrary& pictures, const TextRenderer& text,
                 const EmojiRenderer& emoji, const DemoAdsOptions& options, DemoRandom random, std::string& error) {
        _width = options.VideoWidth;
        _height = options.VideoHeight;
        _frames = static_cast<int>(std::lround(options.VideoSeconds * options.VideoFramesPerSecond));
        const Surface source = SourcePicture(subject, pictures, options, random, error);
        if (!source) {
            return false;
        }
        // Twice the frame width leaves exactly one frame width of travel for the pan.
        _picture = PictureFor(source, _width * 2, _height, random);
        ShadeForText(_picture, 0.55f, 0.65f);
        _overlay = Surface::Create(_width, _height);
        const int centre = _width / 2;
        // Below the band a player's countdown and close button take at the top.
        PlaceCentred(_overlay, text.RenderFitting(GameName, _width / 13, _width * 9 / 10, White), centre, _height / 8);
        const Surface glyph = Glyph(subject, emoji, _width / 3);
        if (glyph) {
            ImageOps::Composite(_overlay, glyph, centre - glyph.Width() / 2, _height * 2 / 5 - glyph.Height() / 2);
        }
        const int textTop = _height * 7 / 10;
        PlaceCentred(_overlay, text.RenderFitting(Headline(subject), _width / 12, _width * 9 / 10, White), centre,
                     textTop);
        PlaceCentred(_overlay, text.RenderFitting(Tagline(subject), _width / 24, _width * 9 / 10, {230, 234, 242, 255}),
                     centre, textTop + _width / 8);
        DrawButton(_overlay, text, "Play now", centre, textTop + _width * 9 / 40, _width / 9);
        // The rows that hold type, glyph or button are remembered, so Draw can skip blending above
        // and below them.
        const PixelRect bounds = ImageOps::OpaqueBounds(_overlay, 0);
        _overlayTop = bounds.Y;
        _overlayBottom = bounds.Y + bounds.Height;
        return true;
    }

    int FrameCount() const { return _frames; }

    // Fills one frame from its index alone and changes no member, so frames do not depend on the
    // order they are asked for. The buffer needs four bytes a pixel in the same channel order as
    // Surface, with rows pitch bytes apart.
    void Draw(int index, std::uint8_t* pixels, int pitch) const {
        // Ease in and out, so the pan starts and stops gently.
        const float t = _frames > 1 ? static_cast<float>(index) / (_frames - 1) : 0.0f;
        // The curve is flat at both ends. With a frame 640 wide and a picture of 1280, t = 0.25
        // gives 0.0625 * 2.5 = 0.15625 and an offset of 100, where a linear pan would be at 160.
        // The last frame reaches 640, so the copied row ends exactly at the picture's edge.
        const float eased = t * t * (3.0f - 2.0f * t);
        const int offset = static_cast<int>(std::lround(eased * (_picture.Width() - _width)));
        for (int y = 0; y < _height; ++y) {
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch, _picture.PixelAt(offset, y),
                        static_cast<std::size_t>(_width) * 4);
        }
        for (int y = _overlayTop; y < _overlayBottom; ++y) {
            std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < _width; ++x) {
                const std::uint8_t* over = _overlay.PixelAt(x, y);
                const int alpha = over[3];
                if (alpha == 0) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    // Integer blend in which the added 127 rounds to nearest. White at alpha 128
                    // over 100 gives (32640 + 12700 + 127) / 255 = 178.
                    row[x * 4 + c] = static_cast<std::uint8_t>((over[c] * alpha + row[x * 4 + c] * (255 - alpha) + 127) / 255);
                }
                row[x * 4 + 3] = 255;
            }
        }
    }

private:
    int _width = 0;
    int _height = 0;
    int _frames = 0;
    Surface _picture;
    Surface _overlay;
    int _overlayTop = 0;
    int _overlayBottom = 0;
};

// Input and result of one video thread. The thread alone touches its job until it is joined;
// Subject points into the caller's list, which must outlive the job.
struct VideoJob {
    const DemoAdSubject* Subject = nullptr;
    VideoContainer Container = VideoContainer::Webm;
    int MusicLoop = 0;
    std::string Path;
    PanningVideo Video;
    std::vector<float> Sound;
    bool Ok = false;
    std::string Error;
};

std::string ClickFor(const DemoAdsOptions& options, const DemoAdSubject& subject) {
    return options.ClickUrl + "?promo=" + subject.Tag;
}

// The pictures of one subject: its interstitial (portrait and landscape) and its banner.
struct SubjectJob {
    AdCreative Interstitial;
    AdCreative Banner;
    bool Ok = false;
    std::string Error;
};

// Draws and saves the stills of one subject. It returns early on the first failure with Ok still
// false and Error naming the subject or file, so a job counts only when every picture was written.
SubjectJob DrawSubject(const DemoAdSubject& subject, const PictureLibrary& pictures, const TextRenderer& text,
                       const EmojiRenderer& emoji, const DemoAdsOptions& options, DemoRandom random,
                       const std::filesystem::path& outFolder) {
    SubjectJob job;
    const Surface source = SourcePicture(subject, pictures, options, random, job.Error);
    if (!source) {
        job.Error = "house ad " + subject.Tag + ": " + job.Error;
        return job;
    }
    // A file is listed in the creative only after it was saved, so the list does not name a
    // picture that failed to write.
    auto save = [&](const Surface& art, const std::string& path, int quality, AdCreative& creative) {
        if (!art.SaveJpg(outFolder / path, quality, job.Error)) {
            job.Error = path + ": " + job.Error;
            return false;
        }
        creative.Files.push_back({path, art.Width(), art.Height()});
        return true;
    };

    job.Interstitial.Id = "interstitial-" + subject.Tag;
    job.Interstitial.Kind = AdCreativeKind::Interstitial;
    job.Interstitial.ClickUrl = ClickFor(options, subject);
    job.Interstitial.CloseDelay = subject.IsUpcomingPack ? 5.0 : 3.0;
    job.Interstitial.Weight = subject.IsUpcomingPack ? 3 : 1;
    const int shortSide = options.InterstitialShortSide;
    const int longSide = options.InterstitialLongSide;
    // The || stops at the first failed save, so the landscape picture is not drawn if the portrait
    // one could not be written. Each gets its own fork and so its own crop.
    if (!save(DrawInterstitial(subject, source, text, emoji, shortSide, longSide, random.Fork(1)),
              "ads/interstitials/" + subject.Tag + "-portrait.jpg", 85, job.Interstitial) ||
        !save(DrawInterstitial(subject, source, text, emoji, longSide, shortSide, random.Fork(2)),
              "ads/interstitials/" + subject.Tag + "-landscape.jpg", 85, job.Interstitial)) {
        return job;
    }

    job.Banner.Id = "banner-" + subject.Tag;
    job.Banner.Kind = AdCreativeKind::Banner;
    job.Banner.ClickUrl = ClickFor(options, subject);
    job.Banner.Duration = 4.0;
    job.Banner.Weight = subject.IsUpcomingPack ? 2 : 1;
    // The coming pack's banner is animated: it alternates between two lines.
    std::vector<std::string> lines;
    if (subject.IsUpcomingPack) {
        lines = {"New pictures are coming", "Free to play, every week"};
    } else {
        lines = {"New pictures in " + subject.Title};
    }
    // With two lines the files end in -1 and -2 and both join the same creative, as its frames; a
    // single line gets no suffix. The fork key is the same for each line, so the crop behind the
    // text stays put and only the words change.
    for (std::size_t f = 0; f < lines.size(); ++f) {
        const std::string suffix = lines.size() > 1 ? "-" + std::to_string(f + 1) : "";
        if (!save(DrawBanner(subject, source, text, emoji, options.BannerWidth, options.BannerHeight, lines[f],
                             random.Fork(3)),
                  "ads/banners/" + subject.Tag + suffix + ".jpg", 88, job.Banner)) {
            return job;
        }
    }
    job.Ok = true;
    return job;
}

}  // namespace

// Old ads are deleted before the new ones are drawn, so a failed run does not leave the earlier
// set in place. The inventory is assigned only once every job has succeeded, but before the
// manifest is written, so it is already filled if that last write fails.
bool DemoAds::Generate(const std::vector<DemoAdSubject>& subjects, const PictureLibrary& pictures,
                       const DemoAdsOptions& options, const DemoRandom& random, const std::filesystem::path& outFolder,
                       AdInventory& inventory, std::string& error) {
    if (subjects.empty()) {
        error = "house ads need at least one subject";
        return false;
    }
    const TextRenderer text;
    if (!text.IsAvailable()) {
        Log::Warning("[Demo] no Noto Sans or DejaVu Sans font; the house ads carry no text");
    }
    const EmojiRenderer emoji(options.EmojiFont);
    std::error_code ec;
    // Clearing the folder keeps files of subjects that are no longer in the list from staying
    // beside the new ones.
    std::filesystem::remove_all(outFolder / "ads", ec);
    for (const char* folder : {"ads/banners", "ads/interstitials", "ads/rewarded"}) {
        std::filesystem::create_directories(outFolder / folder, ec);
    }

    // The two videos: the coming pack as WebM, the first category as MP4.
    const DemoAdSubject* upcoming = &subjects.back();
    for (const DemoAdSubject& subject : subjects) {
        upcoming = subject.IsUpcomingPack ? &subject : upcoming;
    }
    // Sized up front and not resized afterwards, because the threads hold references to its
    // elements.
    std::vector<VideoJob> videos(2);
    videos[0].Subject = upcoming;
    videos[0].Container = VideoContainer::Webm;
    videos[0].MusicLoop = 0;
    videos[0].Path = "ads/rewarded/" + upcoming->Tag + ".webm";
    videos[1].Subject = &subjects.front();
    videos[1].Container = VideoContainer::Mp4;
    videos[1].MusicLoop = 1;
    videos[1].Path = "ads/rewarded/" + subjects.front().Tag + ".mp4";

    // Every subject's pictures and every video on a thread of its own; each has its own random
    // stream, so the order the work finishes in changes nothing.
    std::vector<SubjectJob> pictureJobs(subjects.size());
    std::vector<std::thread> workers;
    for (std::size_t v = 0; v < videos.size(); ++v) {
        // The index is captured by value since the loop moves on while the thread runs. What is
        // captured by reference stays alive until the joins below.
        workers.emplace_back([&, v] {
            VideoJob& job = videos[v];
            // Videos fork with 100 and 101 and subjects with 200 upward, so no two threads share a
            // stream. Changing these keys changes the generated pictures.
            if (!job.Video.Prepare(*job.Subject, pictures, text, emoji, options, random.Fork(100 + v), job.Error)) {
                return;
            }
            job.Sound = Soundtrack(job.MusicLoop, options.VideoSeconds, SoundSynth::SampleRate);
            VideoEncodeOptions encode;
            encode.Container = job.Container;
            encode.Width = options.VideoWidth;
            encode.Height = options.VideoHeight;
            encode.FramesPerSecond = options.VideoFramesPerSecond;
            // The count comes from the prepared video, so the encoder asks for the same number of
            // frames that Draw spreads its pan over.
            encode.FrameCount = job.Video.FrameCount();
            encode.SampleRate = SoundSynth::SampleRate;
            job.Ok = VideoEncoder::Encode(
                outFolder / job.Path, encode,
                [&job](int index, std::uint8_t* pixels, int pitch) { job.Video.Draw(index, pixels, pitch); }, job.Sound,
                job.Error);
        });
    }
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        workers.emplace_back([&, s] {
            pictureJobs[s] = DrawSubject(subjects[s], pictures, text, emoji, options, random.Fork(200 + s), outFolder);
        });
    }
    // Every thread is joined before a result is read or the function returns; a failed job only
    // marks its slot and does not stop the others.
    for (std::thread& worker : workers) {
        worker.join();
    }

    AdUnitInventory banners{options.BannerAdUnitId, {}};
    AdUnitInventory interstitials{options.InterstitialAdUnitId, {}};
    // Walking the slots keeps the creatives in subject order, whichever thread finished first, and
    // reports the first failure in that order.
    for (SubjectJob& job : pictureJobs) {
        if (!job.Ok) {
            error = job.Error;
            return false;
        }
        interstitials.Creatives.push_back(std::move(job.Interstitial));
        banners.Creatives.push_back(std::move(job.Banner));
    }
    AdUnitInventory rewarded{options.RewardedAdUnitId, {}};
    for (const VideoJob& job : videos) {
        if (!job.Ok) {
            error = job.Path + ": " + job.Error;
            return false;
        }
        AdCreative video;
        video.Id = "rewarded-" + job.Subject->Tag;
        video.Kind = AdCreativeKind::Rewarded;
        video.Files.push_back({job.Path, options.VideoWidth, options.VideoHeight});
        video.ClickUrl = ClickFor(options, *job.Subject);
        // Computed from the rounded frame count, not from the requested seconds: 12.51 seconds at
        // 30 frames a second become 375 frames, so 12.5 is reported.
        video.Duration = static_cast<double>(job.Video.FrameCount()) / options.VideoFramesPerSecond;
        video.Weight = 1;
        rewarded.Creatives.push_back(std::move(video));
    }

    // The log line at the end reads these units by position, so banners, interstitials and
    // rewarded must stay in this order.
    inventory.Units = {std::move(banners), std::move(interstitials), std::move(rewarded)};
    std::ofstream manifest(outFolder / AdInventory::ManifestPath, std::ios::binary | std::ios::trunc);
    manifest << inventory.ToJson();
    // Closing flushes the buffered text, so the check after it also catches a write that fails
    // only at that point.
    manifest.close();
    if (!manifest) {
        error = "cannot write " + (outFolder / AdInventory::ManifestPath).string();
        return false;
    }
    Log::Debug("[Demo] house ads: {} banners, {} interstitials, {} videos", inventory.Units[0].Creatives.size(),
               inventory.Units[1].Creatives.size(), inventory.Units[2].Creatives.size());
    return true;
}

}  // namespace orvia
