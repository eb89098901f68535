/*
 * Formats the outcome of a level load as one log line, a warning if it failed.
 */
#include "content/ResourceLoadLogger.h"

#include <fmt/format.h>

namespace orvia {

void ResourceLoadLogger::LogSuccess(std::string_view name) const {
    // Tested before formatting, so a quiet logger builds no string.
    if (IsVerbose()) {
        Log(fmt::format("Load level {} complete", name));
    }
}

void ResourceLoadLogger::LogFailed(std::string_view name, LoadResult result, std::string_view stage) const {
    if (IsVerbose()) {
        LogWarning(fmt::format("Loading level {} fail. Reason: {}, Step: {}", name, LoadResultName(result), stage));
    }
}

}  // namespace orvia
