#pragma once

#include "image/Surface.h"

#include <cstdint>

namespace orvia {

// A pixel rectangle, top-left origin, y down.
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The small set of image operations the packer and the demo generator need, on RGBA32 surfaces
// with straight alpha. Filtering works on premultiplied colour internally, so transparent edges
// of emoji and cut-outs never pick up dark fringes. Stateless; callable from any thread on
// surfaces that thread owns.
class ImageOps {
public:
    // The part of `source` inside `rect` (clipped to the source).
    static Surface Crop(const Surface& source, PixelRect rect);

    // Resamples to exactly width × height: an area average when shrinking (so photos and glyphs
    // stay clean at any factor), bilinear when enlarging.
    static Surface Resize(const Surface& source, int width, int height);

    // Crops to the aspect of width × height around the focus point (0..1 on each axis, clamped so
    // the crop stays inside) and resizes, so the result is covered completely.
    static Surface CoverResize(const Surface& source, int width, int height, float focusX = 0.5f,
                               float focusY = 0.5f);

    // Scales down (never up) to fit inside maxWidth × maxHeight, keeping the aspect.
    static Surface FitInside(const Surface& source, int maxWidth, int maxHeight);

    // Rotates by `degrees` (counter-clockwise as seen on screen) about the centre; the result is
    // just large enough to hold the rotated image, transparent around it.
    static Surface Rotate(const Surface& source, float degrees);

    // The smallest rectangle holding every pixel with alpha above `threshold`; empty when none.
    static PixelRect OpaqueBounds(const Surface& source, std::uint8_t threshold = 8);
    // The source cut to its opaque bounds (a copy of the whole source when it has none).
    static Surface Trim(const Surface& source, std::uint8_t threshold = 8);

    // A copy with `margin` transparent pixels added on every side.
    static Surface Pad(const Surface& source, int margin);

    // The source drawn over a solid border of `radius` pixels that follows its shape (the
    // result is `radius` larger on every side, so the source's centre does not move).
    static Surface Outline(const Surface& source, int radius, Rgba colour);
    // The source drawn over a soft halo reaching `radius` pixels out (same padding as Outline).
    static Surface Glow(const Surface& source, int radius, Rgba colour);

    // Draws `source` over `target` with its top-left corner at (x, y), scaled in opacity.
    static void Composite(Surface& target, const Surface& source, int x, int y, float opacity = 1.0f);

    // A copy whose colour is moved toward `toward` by `amount` (0 = unchanged, 1 = flat colour).
    static Surface Tinted(const Surface& source, Rgba toward, float amount);

    // The average colour of `rect` (clipped), weighted by alpha.
    static Rgba MeanColour(const Surface& source, PixelRect rect);

    // Makes every pixel opaque by drawing the image over `background`.
    static void Flatten(Surface& surface, Rgba background);
};

}  // namespace orvia
