/*
 * Forwards a logger's messages to the shared log, tagged with its ID, and only while it is
 * verbose.
 */
#include "content/Logger.h"

#include "engine/core/Log.h"

namespace orvia {

void Logger::Log(std::string_view message) const {
    if (IsVerbose()) {
        // Qualified because a plain Log here would name the member function.
        orvia::Log::Info("[{}] {}", _id, message);
    }
}

void Logger::LogWarning(std::string_view message) const {
    if (IsVerbose()) {
        orvia::Log::Warning("[{}] {}", _id, message);
    }
}

}  // namespace orvia
