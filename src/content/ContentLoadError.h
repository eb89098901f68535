#pragma once

#include "engine/Event.h"

#include <string>
#include <string_view>

namespace orvia {

// The report of a request to the content server that failed for any reason but a lost
// connection (refused, unreachable, timed out): an HTTP error answer, a broken or malformed
// answer, a name that does not resolve. One report per failed attempt, carrying the failure's
// status name ("ProtocolError", "ReceiveFailure", ...) as the analytics event's "error" text.
//
// FIXME: the analytics hub sends the "contentloaderror" event from Reported until
// AnalyticsEvents::ContentLoadError is called here directly; nothing else listens yet.
// Static; callable from any thread (requests report on the network's worker threads), and
// Reported is raised on the reporting thread.
class ContentLoadError {
public:
    static constexpr std::string_view EventName = "contentloaderror";
    static constexpr std::string_view ErrorParameter = "error";

    // Writes a warning naming the address and the transport's own message, then raises Reported
    // with `error`.
    static void Report(std::string_view error, std::string_view url, std::string_view detail);

    // The hook analytics subscribes to; the argument is the status name.
    static Event<std::string>& Reported();
};

}  // namespace orvia
