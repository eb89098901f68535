/*
 * Turns one validated address into an HTTP exchange and folds the transport's outcome into a
 * LoadResult. Both execute methods build their request with MakeRequest, await the client, then
 * pass the response to Classify, which alone decides between returning a result, reporting an
 * error and throwing. Timeouts, accepted body end and progress subscribers belong to the Request
 * and have to be set before executing.
 */
#include "content/Request.h"

#include "content/ContentLoadError.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace orvia {

Request::Request(std::string url, HttpClient& client, std::chrono::milliseconds idleTimeout)
    : _client(client), _idleTimeout(idleTimeout), _progress(std::make_shared<Progress>()) {
    // An address the client cannot normalize stops construction here, so every Request that exists
    // holds a usable _url.
    std::optional<std::string> normalized = HttpClient::NormalizeUrl(url);
    if (!normalized) {
        throw std::invalid_argument("Invalid address: \"" + url + "\" is not an absolute http address");
    }
    _url = std::move(*normalized);
}

HttpRequest Request::MakeRequest() const {
    HttpRequest request;
    request.Url = _url;
    request.IdleTimeout = _idleTimeout;
    // Connecting counts as idle time too: a host that never answers the handshake is as lost as
    // one that stops sending.
    request.ConnectTimeout = _idleTimeout;
    // Copied at this moment: a SetAcceptedEnd made after the exchange has started does not affect
    // it.
    request.AcceptedEnd = _acceptedEnd;
    // The callback captures the shared Progress and not `this`, because the transport may still
    // call it after the Request is gone.
    request.Progress = [progress = _progress](std::uint64_t received, std::uint64_t total) {
        // 512 of 2048 bytes gives 25, raised as 0.25. An unknown total gives 0, which also avoids
        // dividing by zero.
        const int percent = total > 0 ? static_cast<int>(std::min<std::uint64_t>(received * 100 / total, 100)) : 0;
        // Chunks within the same percent raise nothing. lastPercent starts at -1, so the first
        // report gets through even at 0.
        if (progress->lastPercent.exchange(percent) != percent) {
            progress->changed.Invoke(static_cast<float>(percent) / 100.0f);
        }
    };
    return request;
}

LoadResult Request::Classify(const HttpResponse& response, const std::filesystem::path& filePath) const {
    switch (response.Failure) {
        case HttpFailure::None:
            return LoadResult::Success;
        case HttpFailure::RequestCanceled:
            return LoadResult::Canceled;
        case HttpFailure::ConnectFailure:
        case HttpFailure::Timeout:
            return LoadResult::ConnectionLost;
        case HttpFailure::FileWriteFailure:
            // Not the server's doing: the caller's file handling decides what it means.
            throw std::filesystem::filesystem_error(response.Message, filePath,
                                                    std::make_error_code(std::errc::io_error));
        default:
            // With a status of 404 the detail reads "HTTP 404, " and the message; without a
            // status, the message alone.
            ContentLoadError::Report(HttpFailureName(response.Failure), _url,
                                     response.Status > 0 ? "HTTP " + std::to_string(response.Status) + ", " +
                                                               response.Message
                                                         : response.Message);
            return LoadResult::ServerUnavailable;
    }
}

Task<std::pair<LoadResult, std::string>> Request::Execute(std::stop_token cancellationToken) {
    Task<HttpResponse> exchange = _client.Send(MakeRequest(), std::move(cancellationToken));
    HttpResponse response = co_await exchange;
    const LoadResult result = Classify(response, {});
    if (result != LoadResult::Success) {
        co_return std::pair<LoadResult, std::string>(result, std::string());
    }
    co_return std::pair<LoadResult, std::string>(result, std::move(response.Body));
}

Task<LoadResult> Request::ExecuteToFile(std::filesystem::path filePath, std::stop_token cancellationToken) {
    HttpRequest request = MakeRequest();
    // Copied, not moved, since Classify needs the path again for a write failure.
    request.TargetFile = filePath;
    Task<HttpResponse> exchange = _client.Send(std::move(request), std::move(cancellationToken));
    const HttpResponse response = co_await exchange;
    co_return Classify(response, filePath);
}

}  // namespace orvia
