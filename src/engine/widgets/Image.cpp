/*
 * Sizes and draws a sprite on its node, or a plain coloured rect when there is none. Draw takes
 * the rect from DrawRect and branches by type: filled images go to DrawFilled, which cuts the rect
 * and the sprite's pixels by the same fraction or hands a radial fill to DrawRadial, and the rest
 * go straight to the render context. DrawFilled and DrawRadial dereference the node unchecked, so
 * they rely on Draw having tested it first.
 */
#include "engine/widgets/Image.h"

#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

// A canvas counts this many sprite pixels per 100 canvas units, so UI sprites show at their
// pixel size whatever the screen.
constexpr float CanvasReferencePixelsPerUnit = 100.0f;

// The point where a ray from the centre at `degrees` (y up, counter-clockwise) leaves the rect.
Vec2 RectBoundary(const Rect& rect, float degrees) {
    const float radians = glm::radians(degrees);
    const Vec2 direction(std::cos(radians), std::sin(radians));
    const Vec2 half = rect.Size() * 0.5f;
    // The nearer of the two side distances is where the ray leaves. In a 200 by 100 rect at 45
    // degrees they are 141.4 and 70.7, so the point lies 50 right of and 50 above the centre, on
    // the top edge. A direction component near zero is skipped, as that ray never meets those
    // sides and the division would blow up.
    float t = 1e30f;
    if (std::abs(direction.x) > 1e-6f) {
        t = std::min(t, half.x / std::abs(direction.x));
    }
    if (std::abs(direction.y) > 1e-6f) {
        t = std::min(t, half.y / std::abs(direction.y));
    }
    return rect.Center() + direction * t;
}

float StartAngle(Image::FillOrigin origin) {
    switch (origin) {
        case Image::FillOrigin::Right: return 0.0f;
        case Image::FillOrigin::Top: return 90.0f;
        case Image::FillOrigin::Left: return 180.0f;
        case Image::FillOrigin::Bottom: return 270.0f;
    }
    // Reached only by a value outside the enumerators, which then starts at the bottom.
    return 270.0f;
}

}  // namespace

// A value such as 1.1 written by a tween is held at 1, so the drawing code never cuts outside the
// sprite.
void Image::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

float Image::UnitsPerSpritePixel() const {
    if (!_sprite) {
        return 1.0f;
    }
    const float reference = Canvas::Of(GetNode()) ? CanvasReferencePixelsPerUnit : 1.0f;
    // With 100 pixels per unit this gives 1 in a canvas and 0.01 elsewhere; a multiplier of 2
    // halves either.
    return reference / (_sprite->PixelsPerUnit() * _pixelsPerUnitMultiplier);
}

Vec2 Image::NativeSize() const {
    if (!_sprite) {
        return Vec2(0.0f);
    }
    const float reference = Canvas::Of(GetNode()) ? CanvasReferencePixelsPerUnit : 1.0f;
    // The multiplier is left out, so rescaling a sliced border does not change the native or
    // preferred size.
    return _sprite->PixelSize() * (reference / _sprite->PixelsPerUnit());
}

void Image::SetNativeSize() {
    // Without a sprite the native size is zero, and applying it would collapse the node.
    if (_sprite && GetNode()) {
        GetNode()->SetSize(NativeSize());
    }
}

Rect Image::DrawRect() const {
    const Node* node = GetNode();
    if (!node) {
        return {};
    }
    Rect rect = node->LocalRect();
    // Sliced images fill the whole rect even when aspect is kept. The size test also keeps the
    // divisions below away from zero.
    if (!_preserveAspect || !_sprite || _type == Type::Sliced || rect.width <= 0.0f || rect.height <= 0.0f) {
        return rect;
    }
    const Vec2 size = _sprite->PixelSize();
    if (size.x <= 0.0f || size.y <= 0.0f) {
        return rect;
    }
    const float spriteAspect = size.x / size.y;
    const float rectAspect = rect.width / rect.height;
    const Vec2 pivot = node->Pivot();
    // A sprite wider than the rect keeps the full width and loses height. A 200 by 100 sprite in a
    // 100 by 100 rect becomes 50 high, and a pivot y of 0.5 puts 25 free units below it.
    if (spriteAspect > rectAspect) {
        const float height = rect.width / spriteAspect;
        rect.y += (rect.height - height) * pivot.y;
        rect.height = height;
    } else {
        const float width = rect.height * spriteAspect;
        rect.x += (rect.width - width) * pivot.x;
        rect.width = width;
    }
    return rect;
}

void Image::Draw(RenderContext& context) {
    const Node* node = GetNode();
    if (!node) {
        return;
    }
    const Rect rect = DrawRect();
    // Tested before the sprite, so a fill also works on a plain coloured rect.
    if (_type == Type::Filled) {
        DrawFilled(context, rect);
        return;
    }
    if (!_sprite) {
        context.FillRect(*node, rect, GetColor());
        return;
    }
    // A sliced image whose sprite has no border falls through to the stretched draw.
    if (_type == Type::Sliced && _sprite->HasBorder()) {
        context.DrawSliced(*node, *_sprite, rect, UnitsPerSpritePixel(), GetColor(), _fillCenter);
        return;
    }
    context.DrawSprite(*node, *_sprite, rect, GetColor());
}

void Image::DrawFilled(RenderContext& context, const Rect& rect) {
    const Node& node = *GetNode();
    if (_fillAmount <= 0.0f) {
        return;
    }
    const Rect source = _sprite ? _sprite->PixelRect() : Rect{};
    // A sprite without a texture draws nothing here; the solid rect is only for having no sprite.
    auto draw = [&](const Rect& local, const Rect& pixels) {
        if (_sprite) {
            if (const Texture* texture = _sprite->GetTexture().get()) {
                context.DrawTexture(node, *texture, pixels, local, GetColor());
            }
        } else {
            context.FillRect(node, local, GetColor());
        }
    };
    // A full fill is one rect whatever the method, so DrawRadial only gets sweeps between 0 and
    // 360 degrees.
    if (_fillAmount >= 1.0f) {
        draw(rect, source);
        return;
    }
    const float a = _fillAmount;
    switch (_fillMethod) {
        case FillMethod::Horizontal: {
            // Any origin but Right fills from the left. A quarter fill from the right of a rect
            // 200 wide covers its last 50 units and the last quarter of the pixels, so the picture
            // is uncovered, not squeezed.
            const bool fromRight = _fillOrigin == FillOrigin::Right;
            const Rect local{fromRight ? rect.x + rect.width * (1.0f - a) : rect.x, rect.y, rect.width * a,
                             rect.height};
            const Rect pixels{fromRight ? source.x + source.width * (1.0f - a) : source.x, source.y,
                              source.width * a, source.height};
            draw(local, pixels);
            break;
        }
        case FillMethod::Vertical: {
            // Any origin but Top fills from the bottom, including the default Left.
            const bool fromTop = _fillOrigin == FillOrigin::Top;
            const Rect local{rect.x, fromTop ? rect.y + rect.height * (1.0f - a) : rect.y, rect.width,
                             rect.height * a};
            // Texture rows run downwards: the bottom of the picture is the end of its rect.
            const Rect pixels{source.x, fromTop ? source.y : source.y + source.height * (1.0f - a), source.width,
                              source.height * a};
            draw(local, pixels);
            break;
        }
        case FillMethod::Radial360:
            DrawRadial(context, rect);
            break;
    }
}

void Image::DrawRadial(RenderContext& context, const Rect& rect) {
    const Node& node = *GetNode();
    const float start = StartAngle(_fillOrigin);
    const float direction = _fillClockwise ? -1.0f : 1.0f;
    const float sweep = _fillAmount * 360.0f;

    // Holds at most seven points: the centre, the start, four corners and the end.
    // MaxPolygonPoints must not be smaller.
    Vec2 points[RenderContext::MaxPolygonPoints];
    int count = 0;
    points[count++] = rect.Center();
    points[count++] = RectBoundary(rect, start);
    // The corners the sweep passes, in the order it passes them.
    float cornerAngles[4];
    const Vec2 half = rect.Size() * 0.5f;
    // Corner angles follow the rect's shape: 45 degrees for a square, about 26.6 for 200 by 100.
    const float cornerDegrees = glm::degrees(std::atan2(half.y, half.x));
    const float corners[4] = {cornerDegrees, 180.0f - cornerDegrees, 180.0f + cornerDegrees, 360.0f - cornerDegrees};
    for (int i = 0; i < 4; ++i) {
        // Degrees the sweep travels before it meets this corner. Clockwise from the top of a
        // square, the corner at 45 comes after 45, and the one at 135 gives -45, which wraps to
        // 315.
        float relative = std::fmod((corners[i] - start) * direction, 360.0f);
        if (relative < 0.0f) {
            relative += 360.0f;
        }
        cornerAngles[i] = relative;
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int x, int y) { return cornerAngles[x] < cornerAngles[y]; });
    for (int index : order) {
        // Strict comparisons leave out a corner that coincides with the start or end point, which
        // is added anyway.
        if (cornerAngles[index] > 0.0f && cornerAngles[index] < sweep) {
            points[count++] = RectBoundary(rect, corners[index]);
        }
    }
    points[count++] = RectBoundary(rect, start + direction * sweep);

    if (!_sprite) {
        context.DrawPolygon(node, nullptr, points, nullptr, count, GetColor());
        return;
    }
    const Texture* texture = _sprite->GetTexture().get();
    if (!texture) {
        return;
    }
    const Rect source = _sprite->PixelRect();
    Vec2 pixels[RenderContext::MaxPolygonPoints];
    for (int i = 0; i < count; ++i) {
        // Each point takes the pixel at its own place in the rect, so the picture stays still
        // while the wedge opens. The vertical share is measured from the top because texture rows
        // run downwards.
        const float u = rect.width > 0.0f ? (points[i].x - rect.x) / rect.width : 0.0f;
        const float v = rect.height > 0.0f ? (rect.y + rect.height - points[i].y) / rect.height : 0.0f;
        pixels[i] = {source.x + u * source.width, source.y + v * source.height};
    }
    context.DrawPolygon(node, texture, points, pixels, count, GetColor());
}

}  // namespace orvia
