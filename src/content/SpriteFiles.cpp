/*
 * Packs a cache path and its server path into one shared read-only object, moving both arguments
 * in.
 */
#include "content/SpriteFiles.h"

#include "engine/core/BlockPool.h"

#include <utility>

namespace orvia {

std::shared_ptr<const SpriteFiles> SpriteFiles::Share(std::filesystem::path localPath, std::string remotePath) {
    return MakePooledShared<SpriteFiles>(
        SpriteFiles{MakePooledShared<std::filesystem::path>(std::move(localPath)), std::move(remotePath)});
}

}  // namespace orvia
