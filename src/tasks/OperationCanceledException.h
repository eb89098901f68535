#pragma once

#include "tasks/CancellationToken.h"

#include <stdexcept>
#include <stop_token>
#include <string>

namespace orvia {

// Thrown by an await that sees its cancellation token cancelled, and by awaiting a task that
// was cancelled. Flows that are meant to stop quietly catch it (TasksUtils::SkipCancelException);
// a coroutine that lets it escape ends as a cancelled task rather than a failed one, and
// cancelled tasks are never reported as unobserved failures. Thread-neutral value type.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
    explicit OperationCanceledException(const std::string& message) : std::runtime_error(message) {}
};

// For loops that do work between awaits: stops the flow at a point of its own choosing.
inline void ThrowIfCancellationRequested(const std::stop_token& token) {
    if (token.stop_requested()) {
        throw OperationCanceledException();
    }
}
inline void ThrowIfCancellationRequested(const CancellationToken& token) {
    if (token.IsCancellationRequested()) {
        throw OperationCanceledException();
    }
}

}  // namespace orvia
