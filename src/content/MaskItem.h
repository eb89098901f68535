#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <utility>

namespace orvia {

// A piece of scenery (leaves, a cloud) drawn over a vanishing level's picture, partly covering
// some items: its sprite, shown at its native pixel size, and the position of its centre in
// picture pixels (x to the right, y up, no shift). A value owned by its VanishingLevelData;
// main thread only (it holds a sprite).
class MaskItem {
public:
    MaskItem() = default;
    MaskItem(std::shared_ptr<orvia::Sprite> sprite, Vec2 position)
        : _sprite(std::move(sprite)), _position(position) {}

    const std::shared_ptr<orvia::Sprite>& Sprite() const { return _sprite; }
    Vec2 Position() const { return _position; }

private:
    std::shared_ptr<orvia::Sprite> _sprite;
    Vec2 _position{0.0f, 0.0f};
};

}  // namespace orvia
