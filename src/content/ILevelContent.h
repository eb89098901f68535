#pragma once

#include "content/LevelData.h"

#include <memory>

namespace orvia {

// What the level screen and the rules see of a level's content: whether it is loaded, the level
// data, and the way to release it when the level screen closes. Implemented by LevelContent,
// owned by the Level. Main thread only.
class ILevelContent {
public:
    virtual ~ILevelContent() = default;

    // The level data is present.
    virtual bool IsLoaded() const = 0;
    // The loaded level data; null while nothing is loaded.
    virtual const std::shared_ptr<LevelData>& Data() const = 0;
    // Closes the bundle and drops the level data. Safe when nothing is loaded.
    virtual void Unload() = 0;
};

}  // namespace orvia
