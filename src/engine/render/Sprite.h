#pragma once

#include "engine/core/BlockPool.h"
#include "engine/core/Geometry.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <utility>

namespace orvia {

// The border of a nine-slice sprite, in texture pixels from each edge: the corners keep their
// size when the sprite is stretched, the edges stretch along one axis, the centre along both.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool IsEmpty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

// A picture cut from a texture: the texture, the pixel rect it covers (top-left origin, as the
// texture's pixels are laid out), a pivot (fraction of the rect, y up), how many pixels make one
// world unit (100 as usual; a UI canvas counts 100 sprite pixels per 100 canvas units, so a
// sprite shows at its pixel size there) and an optional nine-slice border. Immutable once made;
// shared through std::shared_ptr by the images that show it. Main thread only (it holds a
// texture).
class Sprite {
public:
    static constexpr float DefaultPixelsPerUnit = 100.0f;

    Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, Vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = DefaultPixelsPerUnit, SpriteBorder border = {})
        : _texture(std::move(texture)), _rect(pixelRect), _pivot(pivot),
          _pixelsPerUnit(pixelsPerUnit > 0.0f ? pixelsPerUnit : DefaultPixelsPerUnit), _border(border) {}

    // The whole texture as one sprite; nullptr for no texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = DefaultPixelsPerUnit, SpriteBorder border = {}) {
        if (!texture) {
            return nullptr;
        }
        const Rect rect{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        return MakePooledShared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
    }

    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    Rect PixelRect() const { return _rect; }
    Vec2 PixelSize() const { return _rect.Size(); }
    Vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    SpriteBorder Border() const { return _border; }
    bool HasBorder() const { return !_border.IsEmpty(); }
    // The sprite's size in world units.
    Vec2 WorldSize() const { return _rect.Size() / _pixelsPerUnit; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vec2 _pivot;
    float _pixelsPerUnit;
    SpriteBorder _border;
    std::string _name;
};

}  // namespace orvia
