#pragma once

#include "engine/render/Sprite.h"

#include <memory>

namespace orvia {

// The generated pictures of the theme's flat rounded style: white rounded rectangles, circles,
// outlines and soft shadows, anti-aliased, to be tinted by an Image's colour. Rounded shapes come
// as nine-slice sprites (the corners stay round at any size: use Image::Type::Sliced); each one
// is made once per set of parameters and cached until the renderer goes away. Sizes are in
// texture pixels, which a sprite of 100 pixels per unit shows one to one as canvas units.
// Main thread only.
class ShapeTextures {
public:
    // A filled rounded rectangle with corners of `radius` pixels.
    static std::shared_ptr<const Sprite> RoundedRect(int radius);
    // A rounded rectangle's outline `thickness` pixels wide.
    static std::shared_ptr<const Sprite> RoundedOutline(int radius, int thickness);
    // A filled circle (no border: shown Simple, it stays a circle only in a square rect).
    static std::shared_ptr<const Sprite> Circle(int diameter);
    // The soft shadow of a rounded rectangle: the shape's edge lies `blur` pixels inside the
    // texture's edges and the alpha falls off over about `blur` pixels around it. Tint it with a
    // translucent black and make its rect `blur` larger than the shape on every side.
    static std::shared_ptr<const Sprite> SoftShadow(int radius, int blur);

    // A square with a round hole: clear inside a circle touching its edges, opaque in the
    // corners, the edge fading over `feather` pixels inward. Shown Simple in a square rect it
    // cuts a soft round window out of what it is tinted as.
    static std::shared_ptr<const Sprite> SoftHole(int diameter, int feather);
    // A ring touching the edges of a square, `thickness` pixels wide (Simple, in a square rect).
    static std::shared_ptr<const Sprite> Ring(int diameter, int thickness);

    // Which end of an edge fade is opaque.
    enum class FadeFrom { Left, Right };
    // A horizontal ramp `width` pixels long and one pixel high, opaque at the `from` end and
    // clear at the other (a smooth step). Stretched over the end of a clipped row and tinted as
    // what lies behind it, it lets the row fade out instead of being cut.
    static std::shared_ptr<const Sprite> EdgeFade(int width, FadeFrom from);

    // Forgets every cached picture (the renderer calls it before it goes).
    static void Clear();
    static std::size_t CachedCount();
};

}  // namespace orvia
