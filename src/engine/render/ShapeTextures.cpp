/*
 * Computes white shapes pixel by pixel and keeps them as sprites. Each shape function clamps its
 * parameters, builds a key from them and passes Cached a recipe that runs only when no usable
 * sprite is stored. The recipe gives Make a function from a pixel's position to its alpha, and
 * Make fills a surface, uploads it as a texture and wraps it in a sprite. Since the clamping comes
 * before the key, out-of-range requests share the entry of the nearest valid one. A renderer has
 * to exist when a shape is first made, and its destructor empties the cache.
 */
#include "engine/render/ShapeTextures.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace orvia {

namespace {

enum class Shape { RoundedRect, Outline, Circle, Shadow, SoftHole, Ring, EdgeFade };
using Key = std::tuple<Shape, int, int>;

std::map<Key, std::shared_ptr<const Sprite>>& Cache() {
    static std::map<Key, std::shared_ptr<const Sprite>> cache;
    return cache;
}

// Signed distance from a point to a rounded rectangle centred at `center` (negative inside).
float RoundedRectDistance(Vec2 point, Vec2 center, Vec2 halfSize, float radius) {
    // Folds the point into one quadrant and measures it from the centre of that corner's arc. With
    // half size 5 and radius 2, a point 5 to the right of the centre gives q = (2, -3).
    const Vec2 q = glm::abs(point - center) - (halfSize - Vec2(radius));
    // The first term measures points beyond the arc centres, the second those inside them. For q =
    // (2, -3) and radius 2 this is 2 + 0 - 2 = 0, exactly on the edge.
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Coverage of a pixel by the inside of an edge at signed distance `distance` from its centre.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Draws a width by height picture whose alpha comes from alphaAt, called with pixel centres, and
// turns it into a sprite with the same border on all four sides. Returns null when the surface or
// the texture can't be made.
std::shared_ptr<const Sprite> Make(int width, int height, float border,
                                   const std::function<float(Vec2)>& alphaAt, const char* name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("[Theme] Can't make a {}x{} surface: {}", width, height, SDL_GetError());
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the pitch, which SDL may pad beyond width * 4 bytes.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const float alpha = std::clamp(alphaAt({x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
            const auto a = static_cast<Uint32>(std::lround(alpha * 255.0f));
            // The colour stays white even where alpha is 0. Linear filtering mixes neighbouring
            // pixels, and black in the clear ones would darken the edges.
            row[x] = (a << 24) | 0x00FFFFFFu;
        }
    }
    std::shared_ptr<Texture> texture = Texture::FromSurface(surface);
    // The texture has its own copy of the pixels by now, so the surface goes whether or not the
    // upload succeeded.
    SDL_FreeSurface(surface);
    if (!texture) {
        return nullptr;
    }
    auto sprite = Sprite::Create(std::move(texture), {0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit,
                                 SpriteBorder{border, border, border, border});
    sprite->SetName(name);
    return sprite;
}

// Returns the stored sprite for the key or makes and stores a new one. A failed attempt is not
// stored, so the next request tries again.
std::shared_ptr<const Sprite> Cached(const Key& key, const std::function<std::shared_ptr<const Sprite>()>& make) {
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) {
        // A stored sprite can outlive the renderer that held its pixels. Such an entry is dropped
        // and the picture made anew.
        if (it->second && it->second->GetTexture() && it->second->GetTexture()->IsValid()) {
            return it->second;
        }
        cache.erase(it);
    }
    auto sprite = make();
    if (sprite) {
        cache.emplace(key, sprite);
    }
    return sprite;
}

}  // namespace

std::shared_ptr<const Sprite> ShapeTextures::RoundedRect(int radius) {
    radius = std::max(radius, 0);
    return Cached({Shape::RoundedRect, radius, 0}, [radius] {
        // Corners of `radius` plus a one-pixel ring for the anti-aliased edge, and one pixel of
        // middle to stretch.
        const int size = 2 * radius + 3;
        const Vec2 center(size * 0.5f);
        const float r = static_cast<float>(radius);
        // Radius 8 gives a 19 pixel square with borders of 9, which leaves 19 - 18 = 1 pixel in
        // the middle. The half size equals the centre, so the straight sides lie on the texture's
        // edges.
        return Make(size, size, static_cast<float>(radius + 1),
                    [=](Vec2 p) { return Coverage(RoundedRectDistance(p, center, center, r)); }, "RoundedRect");
    });
}

std::shared_ptr<const Sprite> ShapeTextures::RoundedOutline(int radius, int thickness) {
    radius = std::max(radius, 0);
    // The outline is never wider than the corner radius, except that radius 0 still allows 1:
    // radius 4 with thickness 10 becomes 4. The inner max keeps the upper bound from falling below
    // the lower one.
    thickness = std::clamp(thickness, 1, std::max(1, radius));
    return Cached({Shape::Outline, radius, thickness}, [radius, thickness] {
        const int size = 2 * radius + 3;
        const Vec2 center(size * 0.5f);
        const float r = static_cast<float>(radius);
        const float t = static_cast<float>(thickness);
        return Make(size, size, static_cast<float>(radius + 1),
                    [=](Vec2 p) {
                        const float outer = Coverage(RoundedRectDistance(p, center, center, r));
                        // The inner shape shrinks by the thickness on each side and its radius by
                        // the same amount, so both arcs share a centre and the line keeps its
                        // width round the corner. Radius 8 and thickness 2 give an inner radius of
                        // 6.
                        const float inner =
                            Coverage(RoundedRectDistance(p, center, center - Vec2(t), std::max(r - t, 0.0f)));
                        return outer - inner;
                    },
                    "RoundedOutline");
    });
}

std::shared_ptr<const Sprite> ShapeTextures::Circle(int diameter) {
    diameter = std::max(diameter, 1);
    return Cached({Shape::Circle, diameter, 0}, [diameter] {
        const Vec2 center(diameter * 0.5f);
        const float r = diameter * 0.5f;
        auto sprite = Make(diameter, diameter, 0.0f,
                           [=](Vec2 p) { return Coverage(glm::length(p - center) - r); }, "Circle");
        return sprite;
    });
}

std::shared_ptr<const Sprite> ShapeTextures::SoftShadow(int radius, int blur) {
    radius = std::max(radius, 0);
    blur = std::max(blur, 1);
    return Cached({Shape::Shadow, radius, blur}, [radius, blur] {
        // Radius 8 and blur 6 give a 31 pixel square. The shape's half size is then 15.5 - 6 =
        // 9.5, the same 19 pixels as RoundedRect(8), with 6 pixels around it for the falloff.
        const int size = 2 * (radius + blur) + 3;
        const Vec2 center(size * 0.5f);
        const Vec2 half = center - Vec2(static_cast<float>(blur));
        const float r = static_cast<float>(radius);
        // A Gaussian edge: half strength on the shape's edge, almost nothing `blur` outside it.
        const float sigma = blur * 0.5f;
        return Make(size, size, static_cast<float>(radius + blur + 1),
                    [=](Vec2 p) {
                        const float d = RoundedRectDistance(p, center, half, r);
                        // This is the tail of a normal distribution, with 1.41421356 as the square
                        // root of 2. As blur is two sigma, alpha is about 0.98 at `blur` inside
                        // the edge and 0.02 at `blur` outside it.
                        return 0.5f * std::erfc(d / (sigma * 1.41421356f));
                    },
                    "SoftShadow");
    });
}

std::shared_ptr<const Sprite> ShapeTextures::EdgeFade(int width, FadeFrom from) {
    width = std::max(width, 2);
    const bool fromLeft = from == FadeFrom::Left;
    return Cached({Shape::EdgeFade, width, fromLeft ? 0 : 1}, [width, fromLeft] {
        const float length = static_cast<float>(width);
        return Make(width, 1, 0.0f,
                    [=](Vec2 p) {
                        // t runs from 0 at the opaque end to 1 at the clear one. For width 4 from
                        // the left, the pixel centres give t = 0.125, 0.375, 0.625, 0.875 and
                        // alphas of about 0.96, 0.68, 0.32, 0.04.
                        const float t = fromLeft ? p.x / length : 1.0f - p.x / length;
                        const float clear = t * t * (3.0f - 2.0f * t);
                        return 1.0f - clear;
                    },
                    "EdgeFade");
    });
}

std::shared_ptr<const Sprite> ShapeTextures::SoftHole(int diameter, int feather) {
    diameter = std::max(diameter, 2);
    // The diameter is at least 2 by now, so the upper bound is at least 1 and the range is valid
    // for clamp.
    feather = std::clamp(feather, 1, diameter / 2);
    return Cached({Shape::SoftHole, diameter, feather}, [diameter, feather] {
        const Vec2 center(diameter * 0.5f);
        const float r = diameter * 0.5f;
        const float f = static_cast<float>(feather);
        return Make(diameter, diameter, 0.0f,
                    [=](Vec2 p) {
                        // With diameter 20 and feather 4, alpha is 0 up to 6 pixels from the
                        // centre, 0.5 at 8 and 1 from 10 outwards, corners included.
                        const float t = std::clamp((glm::length(p - center) - (r - f)) / f, 0.0f, 1.0f);
                        return t * t * (3.0f - 2.0f * t);
                    },
                    "SoftHole");
    });
}

std::shared_ptr<const Sprite> ShapeTextures::Ring(int diameter, int thickness) {
    diameter = std::max(diameter, 2);
    thickness = std::clamp(thickness, 1, diameter / 2);
    return Cached({Shape::Ring, diameter, thickness}, [diameter, thickness] {
        const Vec2 center(diameter * 0.5f);
        // One pixel is left free around the ring so that its anti-aliased rim is not cut off by
        // the texture's edge.
        const float r = diameter * 0.5f - 1.0f;
        const float t = static_cast<float>(thickness);
        return Make(diameter, diameter, 0.0f,
                    [=](Vec2 p) {
                        const float d = glm::length(p - center);
                        // A disc minus a smaller disc. With diameter 20 and thickness 3 the band
                        // lies between 6 and 9 pixels from the centre, with alpha 0.5 at both
                        // limits.
                        return Coverage(d - r) - Coverage(d - (r - t));
                    },
                    "Ring");
    });
}

// Drops only the cache's references. A sprite that someone else still holds lives on, with a
// texture that turns invalid once the renderer is destroyed.
void ShapeTextures::Clear() { Cache().clear(); }

std::size_t ShapeTextures::CachedCount() { return Cache().size(); }

}  // namespace orvia
