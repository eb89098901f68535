#pragma once

#include "tasks/Task.h"

#include <memory>

namespace orvia {

class Level;

// The scene entry of "Level" as the level load transition sees it: it is given the level whose
// content has just been loaded before it is asked to prepare itself, and sets the level up over
// as many frames as it needs (the task ends when it is done). Main thread only.
class ILevelScreen {
public:
    virtual ~ILevelScreen() = default;
    virtual Task<> Init(std::shared_ptr<Level> level) = 0;
};

}  // namespace orvia
