#pragma once

#include "engine/core/Event.h"

#include <string>
#include <string_view>

namespace orvia {

// The report of a request to the content server that failed for any reason but a lost
// connection (refused, unreachable, timed out): an HTTP error answer, a broken or malformed
// answer, a name that does not resolve. One report per failed attempt, carrying the failure's
// status name ("ProtocolError", "ReceiveFailure", ...) as the analytics event's "error" text.
//
// Requests report on worker threads; the analytics vocabulary is main-thread only, so the event
// (AnalyticsEvents::ContentLoadError) is queued for the main thread. Reported is the hook for
// anything else that wants to know (tests count reports with it); it is raised at once, on the
// reporting thread. Static; callable from any thread.
class ContentLoadError {
public:
    static constexpr std::string_view EventName = "contentloaderror";
    static constexpr std::string_view ErrorParameter = "error";

    // Writes a warning naming the address and the transport's own message, raises Reported with
    // `error` and queues the analytics event.
    static void Report(std::string_view error, std::string_view url, std::string_view detail);

    // The argument is the status name.
    static Event<std::string>& Reported();
};

}  // namespace orvia
