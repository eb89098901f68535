#pragma once

#include "engine/core/Clock.h"
#include "tasks/Task.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvia {

// Why an exchange did not deliver its body. The names (HttpFailureName) are the texts the game
// reports to analytics, so they stay fixed whatever the HTTP library calls its own errors.
enum class HttpFailure : std::uint8_t {
    None,                        // a 2xx answer, body delivered in full
    ConnectFailure,              // refused, unreachable, nothing listening
    NameResolutionFailure,       // the host name does not resolve
    Timeout,                     // connect timeout, the total time limit, or no bytes for the idle timeout
    ProtocolError,               // the server answered with an HTTP error status (404, 500, ...)
    ReceiveFailure,              // the answer broke off (shorter than announced, a read error)
    SendFailure,                 // the request could not be sent
    ConnectionClosed,            // the server closed the connection without any answer
    TrustFailure,                // the server's certificate was not accepted
    SecureChannelFailure,        // the TLS handshake failed
    ServerProtocolViolation,     // the answer was not HTTP
    MessageLengthLimitExceeded,  // the body is larger than the request allows
    RequestCanceled,             // the caller's token, or the client shutting down
    FileWriteFailure,            // the local file could not be written or moved into place
    UnknownError,
};

std::string_view HttpFailureName(HttpFailure failure);

// Which ends of a body the client trusts. A body of known length (a Content-Length that arrived
// in full, or a chunked body ended by its last chunk) is whole. A body that ended only because the
// server closed the connection may have been cut off anywhere.
enum class HttpBodyEnd : std::uint8_t {
    // A body that ended with the connection is a ReceiveFailure.
    Known,
    // Such a body is delivered too (HttpResponse::IsCloseDelimited says so): for callers that
    // check it complete themselves, as a picture's decoder does, or have no use for the body.
    KnownOrClosed,
};

// One GET, or a POST when the request has a PostBody. A request with a TargetFile streams the body into a temporary file beside the target
// and renames it over the target only when the whole body arrived with a 2xx status; any other
// outcome removes the temporary file and leaves the target untouched. Without a TargetFile the
// body is collected in memory.
struct HttpRequest {
    std::string Url;
    std::filesystem::path TargetFile;
    // Sent as the body of a POST, with PostContentType as its type.
    std::optional<std::string> PostBody;
    std::string PostContentType = "application/json";
    // Zero disables a limit.
    std::chrono::milliseconds ConnectTimeout{15'000};
    // Ends the exchange with Timeout when no byte (of headers or body) has arrived for this long,
    // however long the exchange has been running. Measured on the client's clock.
    std::chrono::milliseconds IdleTimeout{0};
    // Ends the exchange with Timeout when it has not finished after this long.
    std::chrono::milliseconds TimeLimit{0};
    // A body (announced or received) larger than this fails with MessageLengthLimitExceeded.
    std::uint64_t MaxBodyBytes = 256ull * 1024 * 1024;
    HttpBodyEnd AcceptedEnd = HttpBodyEnd::Known;
    // Called on the network thread whenever more of the body has arrived: bytes so far and the
    // announced length (0 when the server did not announce one). Must be quick and must not throw
    // (an exception is logged and swallowed).
    std::function<void(std::uint64_t received, std::uint64_t total)> Progress;
};

struct HttpResponse {
    HttpFailure Failure = HttpFailure::UnknownError;
    // The HTTP status of the last answer, 0 when none arrived.
    int Status = 0;
    // The HTTP library's own code and message, for the log.
    int TransportCode = 0;
    std::string Message;
    // The body of an in-memory request (empty for a file request and on failure).
    std::string Body;
    std::uint64_t BytesReceived = 0;
    // The server announced no length and ended the body by closing the connection.
    bool IsCloseDelimited = false;

    HttpResponse() = default;
    // Move-only: a task hands a copyable result to each awaiter as a copy, and a body may be large.
    HttpResponse(HttpResponse&&) = default;
    HttpResponse& operator=(HttpResponse&&) = default;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    bool IsSuccess() const { return Failure == HttpFailure::None; }
};

// The game's HTTP client: one network thread drives every transfer through a single libcurl multi
// handle, so any number of downloads run at once without a thread each, and connections to the
// content server are reused. Send may be called from any thread; the returned task finishes when
// the exchange ends. A main-thread awaiter resumes on the main thread (through the main-thread
// queue); any other awaiter resumes on a pool worker, never on the network thread, so game code
// never stalls the transfers.
//
// Cancelling the token passed to Send ends the exchange promptly with RequestCanceled. The idle
// timeout is checked by the client itself against its clock, not by the library's low-speed
// limit, which averages over whole seconds and cannot tell a slow drip from silence.
//
// The owner keeps the client alive while it has transfers; destruction (or Shutdown) ends every
// transfer with RequestCanceled and joins the network thread. Later sends fail at once the same way.
// The last owner may also let the client go on the network thread (from a progress callback or a
// continuation that ends there): the thread then ends the transfers and finishes on its own.
class HttpClient {
public:
    // `clock` times the idle timeouts; null reads Time::Clock() at each check. A given clock must
    // outlive the client.
    explicit HttpClient(const IClock* clock = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Task<HttpResponse> Send(HttpRequest request, std::stop_token token = {});

    void Shutdown();

    // Transfers submitted and not yet finished.
    std::size_t ActiveCount() const;

    // The address in the form the client sends it: spaces, control and non-ASCII bytes
    // percent-encoded. Nothing when it is not an absolute http or https address with a host.
    static std::optional<std::string> NormalizeUrl(std::string_view url);

    // The temporary file a download into `target` writes to; unique per call.
    static std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);
    static constexpr std::string_view TemporarySuffix = ".part";

private:
    class Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace orvia
