#pragma once

#include "validate/ContentValidator.h"

#include <filesystem>
#include <vector>

namespace orvia {

// The validator's check of a content folder's house ads: the manifest "ads/ads.json" (when the
// folder has one) read the way the game reads it, and every creative it names present and
// decodable — pictures of the size the manifest gives and within the game's limits, videos that
// open, decode and last about as long as their Duration says. Reads files only; any thread.
class AdInventoryCheck {
public:
    static void Run(const std::filesystem::path& root, std::vector<ContentProblem>& problems);
};

}  // namespace orvia
