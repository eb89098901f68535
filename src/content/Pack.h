#pragma once

#include "engine/core/Clock.h"

#include <memory>
#include <vector>

namespace orvia {

class Level;

// One released pack of levels: its release date and its levels in file order. Held by the
// catalogue, which keeps its packs newest first.
struct Pack {
    IClock::WallTime Date;
    std::vector<std::shared_ptr<Level>> Levels;
};

}  // namespace orvia
