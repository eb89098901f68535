#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace orvia {

// Where a downloaded picture is cached and where it comes from on the content server. Whoever
// shows a picture again and again (a level's preview) makes one and shares it with every load
// it starts (RemoteLoadManager::LoadSprite), so that a load copies no path. Immutable.
struct SpriteFiles {
    std::shared_ptr<const std::filesystem::path> LocalPath;
    std::string RemotePath;

    static std::shared_ptr<const SpriteFiles> Share(std::filesystem::path localPath, std::string remotePath);
};

}  // namespace orvia
