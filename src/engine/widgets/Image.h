#pragma once

#include "engine/render/Graphic.h"
#include "engine/layout/ILayoutElement.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace orvia {

// Shows a sprite on its node's rect, tinted by the graphic's colour: stretched (Simple), as a
// nine-slice (Sliced, for the theme's rounded panels) or partly (Filled: a horizontal or
// vertical wipe, or a clock wipe around the centre, driven by FillAmount for progress bars and
// countdowns). Without a sprite it draws a solid rect of its colour. As a layout element it
// asks for the sprite's native size. Main thread only.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where the fill starts: Left/Right for horizontal fills, Bottom/Top for vertical ones, and
    // for a radial fill the side of the rect its sweep starts from.
    enum class FillOrigin { Left, Right, Bottom, Top };

    Image() = default;
    explicit Image(std::shared_ptr<const Sprite> sprite) : _sprite(std::move(sprite)) {}

    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

    Type GetType() const { return _type; }
    void SetType(Type type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    FillOrigin GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
    // 0 shows nothing of a filled image, 1 all of it.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    bool IsFillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // Sliced images: whether the middle piece is drawn (false leaves a frame).
    bool IsFillCenter() const { return _fillCenter; }
    void SetFillCenter(bool fill) { _fillCenter = fill; }
    // Simple and filled images keep the sprite's proportions inside the rect, placed by the
    // node's pivot.
    bool PreservesAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }
    // Scales the sliced border (2 draws the corners half as big).
    float PixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float multiplier) {
        _pixelsPerUnitMultiplier = multiplier > 0.0f ? multiplier : 1.0f;
    }

    // The sprite's size in the node's units: in a canvas 100 sprite pixels of a 100-pixels-per-
    // unit sprite are 100 canvas units; in the world they are one world unit. Zero without sprite.
    Vec2 NativeSize() const;
    // Makes the node's rect the sprite's native size.
    void SetNativeSize();
    // The node's units per sprite pixel.
    float UnitsPerSpritePixel() const;
    // The part of the node's rect the picture covers (the whole rect unless aspect is kept).
    Rect DrawRect() const;

    void Draw(RenderContext& context) override;

    float PreferredWidth() const override { return NativeSize().x; }
    float PreferredHeight() const override { return NativeSize().y; }

private:
    void DrawFilled(RenderContext& context, const Rect& rect);
    void DrawRadial(RenderContext& context, const Rect& rect);

    std::shared_ptr<const Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    FillOrigin _fillOrigin = FillOrigin::Left;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    bool _fillCenter = true;
    bool _preserveAspect = false;
    float _pixelsPerUnitMultiplier = 1.0f;
};

}  // namespace orvia
