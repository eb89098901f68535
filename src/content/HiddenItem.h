#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <utility>

namespace orvia {

// One item to find in a level: its id (unique in the level, the key of its saved progress), the
// sprite drawn on the picture (a plain level's found look, a vanishing level's visible item),
// the icon of the item list, and where it goes. Coords and Offset are picture pixels, x to the
// right and y up, in the item container of the level screen; the item is placed by its centre at
// Position (a plain level adds the screen's own shift). A value owned by its LevelData; the
// sprites belong to the level's loaded content. Main thread only (it holds sprites).
class HiddenItem {
public:
    HiddenItem() = default;
    HiddenItem(std::string id, std::shared_ptr<Sprite> gameplaySprite, std::shared_ptr<Sprite> uiSprite,
               Vec2 position)
        : _id(std::move(id)),
          _spriteLevel(std::move(gameplaySprite)),
          _spriteUi(std::move(uiSprite)),
          _coords(position) {}

    const std::string& Id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }
    const std::shared_ptr<Sprite>& LevelSprite() const { return _spriteLevel; }
    void SetLevelSprite(std::shared_ptr<Sprite> sprite) { _spriteLevel = std::move(sprite); }
    const std::shared_ptr<Sprite>& UiSprite() const { return _spriteUi; }
    void SetUiSprite(std::shared_ptr<Sprite> sprite) { _spriteUi = std::move(sprite); }
    Vec2 Coords() const { return _coords; }
    void SetCoords(Vec2 coords) { _coords = coords; }
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset) { _offset = offset; }

    // Coords + Offset.
    Vec2 Position() const { return _coords + _offset; }

private:
    std::string _id;
    std::shared_ptr<Sprite> _spriteLevel;
    std::shared_ptr<Sprite> _spriteUi;
    Vec2 _coords{0.0f, 0.0f};
    Vec2 _offset{0.0f, 0.0f};
};

}  // namespace orvia
