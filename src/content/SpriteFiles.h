#pragma once

#include "engine/core/BlockPool.h"

namespace orvia {

// Where a downloaded picture is cached (its native text) and where it comes from on the content
// server, as one load of it carries them (RemoteLoadManager::LoadSprite). Whoever shows pictures
// by the hundred (a level list's previews) writes them for each load: in pooled text they cost no
// heap allocation, and nothing has to be kept per picture between loads.
struct SpriteFiles {
    PooledString LocalPath;
    PooledString RemotePath;
};

}  // namespace orvia
