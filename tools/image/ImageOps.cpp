/*
 * Resamples, rotates, crops, blends and recolours surfaces held as rows of four bytes per pixel
 * with straight alpha. Resizing and rotation weight each colour by its alpha while they sum, then
 * divide the alpha out once on writing. Cover and fit scaling only work out sizes and leave the
 * pixels to Crop and Resize. Outline and Glow share one path: spread the alpha over a padded grid,
 * colour it, then composite the source on top. No state is kept between calls, and apart from
 * Composite and Flatten, which write in place, the public operations leave their input untouched.
 */
#include "image/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvia {

namespace {

constexpr float Pi = 3.14159265358979f;

// The source pixels that make up one output pixel along one axis, and their weights.
struct Taps {
    // The weights belong to consecutive source pixels starting at First and add up to 1, so a flat
    // area keeps its value after resampling.
    int First = 0;
    std::vector<float> Weights;
};

// Works out the taps of each output pixel along one axis; Resize calls it once for columns and
// once for rows. Both lengths must be positive, since the target length is a divisor.
std::vector<Taps> AxisTaps(int sourceLength, int targetLength) {
    std::vector<Taps> taps(static_cast<std::size_t>(targetLength));
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        Taps& tap = taps[static_cast<std::size_t>(i)];
        if (scale >= 1.0) {
            // When shrinking, output pixel i covers the source span from i * scale to (i + 1) *
            // scale, and each source pixel weighs as much as its overlap with that span. Going
            // from 5 to 2 pixels gives scale 2.5: output 0 covers 0 to 2.5, so pixels 0, 1 and 2
            // overlap by 1, 1 and 0.5, which normalises to 0.4, 0.4 and 0.2.
            const double from = i * scale;
            const double to = std::min<double>((i + 1) * scale, sourceLength);
            const int first = static_cast<int>(std::floor(from));
            const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(to)) - 1);
            tap.First = first;
            double total = 0.0;
            for (int s = first; s <= last; ++s) {
                const double w = std::min<double>(to, s + 1) - std::max<double>(from, s);
                tap.Weights.push_back(static_cast<float>(std::max(0.0, w)));
                total += std::max(0.0, w);
            }
            for (float& w : tap.Weights) {
                w = static_cast<float>(w / total);
            }
        } else {
            // When enlarging, the output pixel's centre is mapped into source coordinates where
            // whole numbers are pixel centres. Going from 2 to 4 pixels, output 1 lands on 1.5 *
            // 0.5 - 0.5 = 0.25, so it takes 0.75 of pixel 0 and 0.25 of pixel 1.
            const double centre = (i + 0.5) * scale - 0.5;
            int first = static_cast<int>(std::floor(centre));
            float fraction = static_cast<float>(centre - first);
            // Centres beyond the first or last source pixel repeat that edge pixel. The upper
            // check also keeps the second tap, First + 1, inside the source.
            if (first < 0) {
                first = 0;
                fraction = 0.0f;
            }
            if (first >= sourceLength - 1) {
                first = sourceLength - 1;
                fraction = 0.0f;
            }
            tap.First = first;
            tap.Weights = {1.0f - fraction};
            if (fraction > 0.0f) {
                tap.Weights.push_back(fraction);
            }
        }
    }
    return taps;
}

std::uint8_t ToByte(float value) {
    // Rounds before clamping, so small overshoots from float sums end at 0 or 255 instead of
    // wrapping around.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

// Writes premultiplied floats (0..255 scale) back as straight 8-bit colour.
void StorePremultiplied(std::uint8_t* out, float r, float g, float b, float a) {
    // Nearly transparent pixels are cleared, because dividing by such a small alpha would blow
    // rounding noise up into arbitrary colour.
    if (a <= 0.001f) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Undoes the premultiplication: a red of 64 with alpha 128 becomes 64 * 255 / 128 = 127.5,
    // stored as 128.
    const float inverse = 255.0f / a;
    out[0] = ToByte(r * inverse);
    out[1] = ToByte(g * inverse);
    out[2] = ToByte(b * inverse);
    out[3] = ToByte(a);
}

// Premultiplied bilinear sample at (x, y) in pixel-centre coordinates; transparent outside.
void SampleBilinear(const Surface& source, float x, float y, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0;
    const float fy = y - y0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const int sx = x0 + i;
            const int sy = y0 + j;
            // Neighbours outside the source add nothing, and the remaining weights are not scaled
            // up. Alpha therefore fades across the border, which gives Rotate its smooth edges.
            if (sx < 0 || sy < 0 || sx >= source.Width() || sy >= source.Height()) {
                continue;
            }
            const float w = (i ? fx : 1.0f - fx) * (j ? fy : 1.0f - fy);
            const std::uint8_t* p = source.PixelAt(sx, sy);
            const float a = p[3] * w;
            out[0] += p[0] * a / 255.0f;
            out[1] += p[1] * a / 255.0f;
            out[2] += p[2] * a / 255.0f;
            out[3] += a;
        }
    }
}

// Alpha of `source` spread outward by `radius` pixels with an anti-aliased rim.
std::vector<float> DilatedAlpha(const Surface& source, int radius, int padding) {
    // The grid is larger than the source by `padding` on every side; callers that pass it on to
    // BoxBlur or FromAlpha must compute the same width and height.
    const int width = source.Width() + padding * 2;
    const int height = source.Height() + padding * 2;
    std::vector<float> alpha(static_cast<std::size_t>(width) * height, 0.0f);
    struct Offset {
        int Dx;
        int Dy;
        float Weight;
    };
    std::vector<Offset> disk;
    for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
        for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
            // Weight is 1 up to half a pixel inside the radius and falls to 0 half a pixel outside
            // it. With radius 2, an offset at distance 1 weighs 1, one at distance 2 weighs 0.5
            // and one at distance 3 is dropped.
            const float weight = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (weight > 0.0f) {
                disk.push_back({dx, dy, weight});
            }
        }
    }
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const float a = source.PixelAt(x, y)[3] / 255.0f;
            if (a <= 0.0f) {
                continue;
            }
            for (const Offset& offset : disk) {
                const int tx = x + padding + offset.Dx;
                const int ty = y + padding + offset.Dy;
                // Needed when the radius exceeds the padding: Glow with radius 0 still dilates by
                // 1 but has no padding to spread into.
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) {
                    continue;
                }
                float& target = alpha[static_cast<std::size_t>(ty) * width + tx];
                // Taking the maximum instead of a sum keeps overlapping disks from building up, so
                // the result never exceeds the strongest source alpha in reach.
                target = std::max(target, a * offset.Weight);
            }
        }
    }
    return alpha;
}

// Blurs in place with a horizontal pass followed by a vertical one, which equals averaging over a
// square of 2 * radius + 1 pixels a side. Each window is summed afresh, so the cost grows with the
// radius.
void BoxBlur(std::vector<float>& values, int width, int height, int radius) {
    if (radius <= 0) {
        return;
    }
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const float scale = 1.0f / (radius * 2 + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) {
                // Positions past the edge repeat the edge value, so the divisor stays the same
                // everywhere. With radius 1, the row 0, 3, 0 becomes 1, 1, 1.
                const int sx = std::clamp(x + k, 0, width - 1);
                sum += values[static_cast<std::size_t>(y) * width + sx];
            }
            line[static_cast<std::size_t>(x)] = sum * scale;
        }
        // The row is written back only once it is complete, because later windows still read the
        // unblurred values to their left. The vertical pass buffers its columns for the same
        // reason.
        std::copy(line.begin(), line.begin() + width, values.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) {
                const int sy = std::clamp(y + k, 0, height - 1);
                sum += values[static_cast<std::size_t>(sy) * width + x];
            }
            line[static_cast<std::size_t>(y)] = sum * scale;
        }
        for (int y = 0; y < height; ++y) {
            values[static_cast<std::size_t>(y) * width + x] = line[static_cast<std::size_t>(y)];
        }
    }
}

// Gives every pixel the same colour and varies only the alpha, with the mask scaling the colour's
// own alpha. The mask must hold width * height values, row by row.
Surface FromAlpha(const std::vector<float>& alpha, int width, int height, Rgba colour) {
    Surface result = Surface::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = std::clamp(alpha[static_cast<std::size_t>(y) * width + x], 0.0f, 1.0f);
            result.Set(x, y, {colour.R, colour.G, colour.B, ToByte(a * colour.A)});
        }
    }
    return result;
}

}  // namespace

Surface ImageOps::Crop(const Surface& source, PixelRect rect) {
    // Both edges are clamped separately, so a rectangle that starts outside loses that part
    // instead of shifting. X = -5 with Width = 10 yields the 5 leftmost columns.
    const int x0 = std::clamp(rect.X, 0, source.Width());
    const int y0 = std::clamp(rect.Y, 0, source.Height());
    const int x1 = std::clamp(rect.X + rect.Width, 0, source.Width());
    const int y1 = std::clamp(rect.Y + rect.Height, 0, source.Height());
    // Each side is at least 1, so a rectangle that misses the source still produces a surface with
    // a size.
    Surface result = Surface::Create(std::max(1, x1 - x0), std::max(1, y1 - y0));
    for (int y = y0; y < y1; ++y) {
        std::copy_n(source.PixelAt(x0, y), (x1 - x0) * 4, result.PixelAt(0, y - y0));
    }
    return result;
}

Surface ImageOps::Resize(const Surface& source, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == source.Width() && height == source.Height()) {
        return source.Clone();
    }
    // The taps depend only on the position along their own axis, so one table per axis serves the
    // whole image.
    const std::vector<Taps> columns = AxisTaps(source.Width(), width);
    const std::vector<Taps> rows = AxisTaps(source.Height(), height);
    Surface result = Surface::Create(width, height);
    // One output row at a time: blend the source rows it covers into one premultiplied row,
    // then resample that row horizontally. Memory stays at one source row, whatever the size.
    std::vector<float> blended(static_cast<std::size_t>(source.Width()) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(blended.begin(), blended.end(), 0.0f);
        const Taps& rowTaps = rows[static_cast<std::size_t>(y)];
        for (std::size_t k = 0; k < rowTaps.Weights.size(); ++k) {
            const std::uint8_t* row = source.PixelAt(0, rowTaps.First + static_cast<int>(k));
            const float w = rowTaps.Weights[k];
            for (int x = 0; x < source.Width(); ++x) {
                // Colour is weighted by alpha as well as by the tap, so the hidden colour of a
                // transparent pixel does not bleed into its neighbours.
                const float a = row[x * 4 + 3] * w;
                blended[x * 4 + 0] += row[x * 4 + 0] * a / 255.0f;
                blended[x * 4 + 1] += row[x * 4 + 1] * a / 255.0f;
                blended[x * 4 + 2] += row[x * 4 + 2] * a / 255.0f;
                blended[x * 4 + 3] += a;
            }
        }
        std::uint8_t* out = result.PixelAt(0, y);
        for (int x = 0; x < width; ++x) {
            const Taps& columnTaps = columns[static_cast<std::size_t>(x)];
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (std::size_t k = 0; k < columnTaps.Weights.size(); ++k) {
                const float* p = &blended[static_cast<std::size_t>(columnTaps.First + static_cast<int>(k)) * 4];
                const float w = columnTaps.Weights[k];
                sum[0] += p[0] * w;
                sum[1] += p[1] * w;
                sum[2] += p[2] * w;
                sum[3] += p[3] * w;
            }
            // Rounding to bytes happens only here, after both axes are summed as floats, so the
            // vertical blend adds no rounding step of its own.
            StorePremultiplied(out + x * 4, sum[0], sum[1], sum[2], sum[3]);
        }
    }
    return result;
}

Surface ImageOps::CoverResize(const Surface& source, int width, int height, float focusX, float focusY) {
    const double targetAspect = static_cast<double>(width) / height;
    const double sourceAspect = static_cast<double>(source.Width()) / source.Height();
    PixelRect crop{0, 0, source.Width(), source.Height()};
    // Only the side that is too long gets cut. A 400 × 300 source for a 100 × 100 target has
    // aspect 1.33 against 1, so the crop is 300 wide, and focus 0.5 puts its left edge at (400 -
    // 300) * 0.5 = 50.
    if (sourceAspect > targetAspect) {
        crop.Width = std::max(1, static_cast<int>(std::lround(source.Height() * targetAspect)));
        crop.X = static_cast<int>(std::lround((source.Width() - crop.Width) * std::clamp(focusX, 0.0f, 1.0f)));
    } else {
        crop.Height = std::max(1, static_cast<int>(std::lround(source.Width() / targetAspect)));
        crop.Y = static_cast<int>(std::lround((source.Height() - crop.Height) * std::clamp(focusY, 0.0f, 1.0f)));
    }
    return Resize(Crop(source, crop), width, height);
}

Surface ImageOps::FitInside(const Surface& source, int maxWidth, int maxHeight) {
    // The 1.0 in the minimum is what rules out enlarging; otherwise the tighter of the two limits
    // decides.
    const double scale = std::min({1.0, static_cast<double>(maxWidth) / source.Width(),
                                   static_cast<double>(maxHeight) / source.Height()});
    if (scale >= 1.0) {
        return source.Clone();
    }
    // A thin image could round to nothing: 1000 × 2 into 100 × 100 has scale 0.1, so the height of
    // 0.2 rounds to 0 and is raised to 1.
    return Resize(source, std::max(1, static_cast<int>(std::lround(source.Width() * scale))),
                  std::max(1, static_cast<int>(std::lround(source.Height() * scale))));
}

Surface ImageOps::Rotate(const Surface& source, float degrees) {
    const float radians = degrees * Pi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float w = static_cast<float>(source.Width());
    const float h = static_cast<float>(source.Height());
    // Bounding box of the rotated rectangle plus 2 pixels, leaving room for the faded rim. The
    // extra is added at any angle, so a 10 × 20 source at 0 degrees becomes 12 × 22.
    const int width = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s))) + 2;
    const int height = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c))) + 2;
    Surface result = Surface::Create(width, height);
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Inverse rotation of the output pixel centre (y down, so screen-counter-clockwise
            // uses the sign flip below).
            const float dx = x + 0.5f - cx;
            const float dy = y + 0.5f - cy;
            // Going from output to source leaves no holes in the result. The final -0.5 returns to
            // coordinates where whole numbers are pixel centres: at 0 degrees with width 10 grown
            // to 12, x = 1 gives dx = -4.5 and sx = -4.5 + 5 - 0.5 = 0.
            const float sx = c * dx - s * dy + w * 0.5f - 0.5f;
            const float sy = s * dx + c * dy + h * 0.5f - 0.5f;
            float sample[4];
            SampleBilinear(source, sx, sy, sample);
            StorePremultiplied(result.PixelAt(x, y), sample[0], sample[1], sample[2], sample[3]);
        }
    }
    return result;
}

PixelRect ImageOps::OpaqueBounds(const Surface& source, std::uint8_t threshold) {
    // The bounds start inside out, so the first matching pixel sets all four, and a maxX still at
    // -1 means that none matched.
    int minX = source.Width();
    int minY = source.Height();
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* row = source.PixelAt(0, y);
        for (int x = 0; x < source.Width(); ++x) {
            if (row[x * 4 + 3] > threshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return {};
    }
    // Both extremes are inclusive, hence the + 1: columns 3 to 5 make a width of 3.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

Surface ImageOps::Trim(const Surface& source, std::uint8_t threshold) {
    const PixelRect bounds = OpaqueBounds(source, threshold);
    // Without this case Crop would turn the empty bounds into a 1 × 1 surface.
    if (bounds.IsEmpty()) {
        return source.Clone();
    }
    return Crop(source, bounds);
}

Surface ImageOps::Pad(const Surface& source, int margin) {
    Surface result = Surface::Create(source.Width() + margin * 2, source.Height() + margin * 2);
    for (int y = 0; y < source.Height(); ++y) {
        // Only the inner area is written, so the margin relies on Surface::Create handing out
        // transparent pixels.
        std::copy_n(source.PixelAt(0, y), source.Width() * 4, result.PixelAt(margin, y + margin));
    }
    return result;
}

Surface ImageOps::Outline(const Surface& source, int radius, Rgba colour) {
    const int width = source.Width() + radius * 2;
    const int height = source.Height() + radius * 2;
    // The radius doubles as padding, so the border just fits and the grid has the width and height
    // computed above.
    Surface result = FromAlpha(DilatedAlpha(source, radius, radius), width, height, colour);
    // Drawn last, so the source covers the border colour and partly transparent pixels blend with
    // it.
    Composite(result, source, radius, radius);
    return result;
}

Surface ImageOps::Glow(const Surface& source, int radius, Rgba colour) {
    const int width = source.Width() + radius * 2;
    const int height = source.Height() + radius * 2;
    // A third of the radius goes to spreading and a third to each of the two blurs. Radius 12
    // spreads by 4 and blurs by 4 twice, reaching 12 pixels and filling the padding exactly.
    std::vector<float> alpha = DilatedAlpha(source, std::max(1, radius / 3), radius);
    const int blur = std::max(1, radius / 3);
    // Two box passes give a sloping falloff, where one alone would leave a flatter ramp.
    BoxBlur(alpha, width, height, blur);
    BoxBlur(alpha, width, height, blur);
    for (float& a : alpha) {
        // Blurring weakens the halo near the shape, so it is boosted again: alpha of 0.625 or more
        // becomes fully solid.
        a = std::min(1.0f, a * 1.6f);
    }
    Surface result = FromAlpha(alpha, width, height, colour);
    Composite(result, source, radius, radius);
    return result;
}

void ImageOps::Composite(Surface& target, const Surface& source, int x, int y, float opacity) {
    // Clips the source's rectangle to the target, so (x, y) may be negative or the source may hang
    // over any edge.
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(target.Width(), x + source.Width());
    const int y1 = std::min(target.Height(), y + source.Height());
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    for (int ty = y0; ty < y1; ++ty) {
        std::uint8_t* out = target.PixelAt(0, ty);
        const std::uint8_t* in = source.PixelAt(0, ty - y);
        for (int tx = x0; tx < x1; ++tx) {
            const std::uint8_t* s = in + (tx - x) * 4;
            std::uint8_t* d = out + tx * 4;
            const float sa = s[3] / 255.0f * opacity;
            // Besides saving work, this keeps the division below valid: with sa above 0, oa is
            // above 0 too.
            if (sa <= 0.0f) {
                continue;
            }
            const float da = d[3] / 255.0f;
            const float oa = sa + da * (1.0f - sa);
            for (int k = 0; k < 3; ++k) {
                // The usual "over" blend for straight alpha. A source value of 200 at half opacity
                // over an opaque 100 gives 200 * 0.5 + 100 * 0.5 = 150; over a fully transparent
                // target the source colour comes through unchanged.
                d[k] = ToByte((s[k] * sa + d[k] * da * (1.0f - sa)) / oa);
            }
            d[3] = ToByte(oa * 255.0f);
        }
    }
}

Surface ImageOps::Tinted(const Surface& source, Rgba toward, float amount) {
    Surface result = source.Clone();
    amount = std::clamp(amount, 0.0f, 1.0f);
    for (int y = 0; y < result.Height(); ++y) {
        std::uint8_t* row = result.PixelAt(0, y);
        for (int x = 0; x < result.Width(); ++x) {
            std::uint8_t* p = row + x * 4;
            // Moves each channel a fraction of the way: 100 toward 200 by 0.25 gives 125. The
            // pixel keeps its own alpha, and the alpha of `toward` is ignored.
            p[0] = ToByte(p[0] + (toward.R - p[0]) * amount);
            p[1] = ToByte(p[1] + (toward.G - p[1]) * amount);
            p[2] = ToByte(p[2] + (toward.B - p[2]) * amount);
        }
    }
    return result;
}

Rgba ImageOps::MeanColour(const Surface& source, PixelRect rect) {
    const int x0 = std::clamp(rect.X, 0, source.Width());
    const int y0 = std::clamp(rect.Y, 0, source.Height());
    const int x1 = std::clamp(rect.X + rect.Width, 0, source.Width());
    const int y1 = std::clamp(rect.Y + rect.Height, 0, source.Height());
    double sum[3] = {0.0, 0.0, 0.0};
    double weight = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = source.PixelAt(x, y);
            // A pixel counts by its opacity: an opaque 200 and a 50 with alpha 51 average to (200
            // + 50 * 0.2) / 1.2 = 175.
            const double a = p[3] / 255.0;
            sum[0] += p[0] * a;
            sum[1] += p[1] * a;
            sum[2] += p[2] * a;
            weight += a;
        }
    }
    // An empty or fully transparent area has no mean, and alpha 0 tells the caller so; any other
    // result has alpha 255.
    if (weight <= 0.0) {
        return {0, 0, 0, 0};
    }
    return {ToByte(static_cast<float>(sum[0] / weight)), ToByte(static_cast<float>(sum[1] / weight)),
            ToByte(static_cast<float>(sum[2] / weight)), 255};
}

void ImageOps::Flatten(Surface& surface, Rgba background) {
    for (int y = 0; y < surface.Height(); ++y) {
        std::uint8_t* row = surface.PixelAt(0, y);
        for (int x = 0; x < surface.Width(); ++x) {
            std::uint8_t* p = row + x * 4;
            const float a = p[3] / 255.0f;
            // Blends by the pixel's old alpha, which must be read before it is overwritten with
            // 255. A 200 with alpha 51 over 100 gives 200 * 0.2 + 100 * 0.8 = 120. The background
            // counts as opaque whatever its own alpha.
            p[0] = ToByte(p[0] * a + background.R * (1.0f - a));
            p[1] = ToByte(p[1] * a + background.G * (1.0f - a));
            p[2] = ToByte(p[2] * a + background.B * (1.0f - a));
            p[3] = 255;
        }
    }
}

}  // namespace orvia
