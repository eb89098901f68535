#pragma once

#include "content/LoadResult.h"
#include "content/Logger.h"

#include <string_view>

namespace orvia {

// The logger of level content loading (Verbose::ResourceLoader, ID "ResourceLoader"): one line
// when a level's content is ready, one naming the step that failed otherwise. Quiet unless its
// switch is on. Callable from any thread.
class ResourceLoadLogger final : public Logger {
public:
    static constexpr std::string_view Id = "ResourceLoader";

    ResourceLoadLogger() : Logger(std::string(Id)) {}

    // "[ResourceLoader] Load level NAME complete".
    void LogSuccess(std::string_view name) const;
    // "[ResourceLoader] Loading level NAME fail. Reason: RESULT, Step: STAGE", as a warning.
    void LogFailed(std::string_view name, LoadResult result, std::string_view stage) const;
};

}  // namespace orvia
