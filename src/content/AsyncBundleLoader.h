#pragma once

#include "content/BundleArchive.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia {

// Turns the blocking archive operations of BundleArchive into tasks: the work runs on the
// ThreadPool and the result comes back to the main thread through its queue, so the main loop
// never waits for a disk or for libzip, and no continuation runs inside the worker's job.
// Static; call from the main thread (the tasks finish there).
class AsyncBundleLoader {
public:
    // The archive opened from `path`; nothing when there is no such file or it is not an archive
    // that can be read (the reason goes to the log).
    static Task<std::shared_ptr<BundleArchive>> LoadFromFile(std::filesystem::path path);
    // The archive held in `bytes` (`name` stands for it in logs), opened the same way.
    static Task<std::shared_ptr<BundleArchive>> LoadFromBytes(std::string bytes, std::string name);

    // The bytes of the entry `name`; nothing, with the reason in the log, when the archive has no
    // such (safe) entry or it cannot be read. Not used by the game: level data is read by
    // LevelData::ParseFrom.
    static Task<std::optional<std::vector<std::uint8_t>>> LoadAsset(std::shared_ptr<BundleArchive> bundle,
                                                                    std::string name);
};

}  // namespace orvia
