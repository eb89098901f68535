#pragma once

#include "content/LoadResult.h"
#include "engine/core/Event.h"
#include "platform/HttpClient.h"
#include "tasks/Task.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>

namespace orvia {

// One GET of a content server address, with the content loader's view of its outcome: the
// transport's failure classes folded into a LoadResult. A connection that cannot be made or
// goes idle (no byte for the idle timeout, however long the download has been running) is
// ConnectionLost; a cancelled token is Canceled; every other failure is reported as a content
// load error under its status name and is ServerUnavailable.
//
// Made by WebSpacesService for a single exchange and kept alive until Execute's task finishes
// (the task refers to it). Any thread; ProgressChanged is raised on the network thread.
class Request {
public:
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{7000};

    // Throws std::invalid_argument when `url` is not an absolute http or https address.
    Request(std::string url, HttpClient& client, std::chrono::milliseconds idleTimeout = DefaultIdleTimeout);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const std::string& Url() const { return _url; }

    // Which ends of the body are trusted: by default only a known length (see HttpBodyEnd).
    void SetAcceptedEnd(HttpBodyEnd acceptedEnd) { _acceptedEnd = acceptedEnd; }

    // Download progress in 0..1: whole percents of the announced length, divided by 100; raised
    // each time the percentage moves (and once at the start). Stays 0 when the server does not
    // announce a length.
    Event<float>& ProgressChanged() { return _progress->changed; }

    // The body in memory.
    Task<std::pair<LoadResult, std::string>> Execute(std::stop_token cancellationToken);

    // The body streamed into `filePath` through a temporary file beside it, moved into place only
    // when complete. Throws std::filesystem::filesystem_error when the file cannot be written.
    Task<LoadResult> ExecuteToFile(std::filesystem::path filePath, std::stop_token cancellationToken);

private:
    // Shared with the transfer's progress callback, so a late report never reaches a Request
    // that has gone.
    struct Progress {
        Event<float> changed;
        std::atomic<int> lastPercent{-1};
    };

    HttpRequest MakeRequest() const;
    LoadResult Classify(const HttpResponse& response, const std::filesystem::path& filePath) const;

    std::string _url;
    HttpClient& _client;
    std::chrono::milliseconds _idleTimeout;
    HttpBodyEnd _acceptedEnd = HttpBodyEnd::Known;
    std::shared_ptr<Progress> _progress;
};

}  // namespace orvia
