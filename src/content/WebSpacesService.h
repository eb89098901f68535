#pragma once

#include "content/LoadResult.h"
#include "content/Request.h"
#include "engine/core/Log.h"
#include "platform/HttpClient.h"
#include "save/BinaryRecord.h"
#include "tasks/CancellationSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/Task.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

namespace orvia {

// The game's client of the content server: builds request addresses below HostEndpoint, runs
// each download as a Request, retries what is worth retrying and puts downloaded files into the
// cache. A download is tried at most RetryCount times, and only after a failure on the server's
// side or an unexpected one (ServerUnavailable, ContentIssue); a lost connection, a cancellation
// and success end it at once. An attempt stops as soon as its caller's token or the application's
// DisposeToken is cancelled; in-memory downloads also stop after 30 seconds (as Canceled).
//
// A file download streams into a temporary file beside the target and replaces the target only
// when complete, so memory stays flat for large bundles; any cached file at the target is deleted
// before each attempt, so a failed or cancelled download leaves no file there. Targets must lie
// inside the data folder.
// A process killed mid-download leaves its "<target>.<n>.part" beside the target (the names are
// unique so that two downloads to one target cannot mix); DataStorage::SweepTemporaryFiles
// removes those at the next start.
//
// RemoteLoadManager holds the one instance the game uses; tests make their own with short
// timeouts. The service holds no per-download state: any thread may start downloads, several
// may run at once, and each task continues where its caller awaited it.
class WebSpacesService {
public:
    // Result code of errors that TransferBundleInternal does not log. Our errors carry no such
    // codes; a cancellation escaping the attempt is the error this stands for.
    static constexpr std::int32_t TaskCancellationHash = -2146233088;
    static constexpr std::int32_t RetryCount = 3;
    // The limit of one in-memory download (DefaultCancellationToken).
    static constexpr std::chrono::milliseconds DownloadTimeLimit{30'000};
    static constexpr std::string_view DefaultHostEndpoint = "http://127.0.0.1:8080/";
    // Server folder of the level bundles.
    static constexpr std::string_view ContentFolder = "Android/";

    struct Options {
        // No byte for this long ends an attempt as ConnectionLost.
        std::chrono::milliseconds IdleTimeout = Request::DefaultIdleTimeout;
    };

    // A null client makes one of its own, timing idle transfers on Time::Clock().
    explicit WebSpacesService(std::shared_ptr<HttpClient> client = nullptr);
    WebSpacesService(std::shared_ptr<HttpClient> client, Options options);
    WebSpacesService(const WebSpacesService&) = delete;
    WebSpacesService& operator=(const WebSpacesService&) = delete;

    // The content server's base address, ending in "/": a setting (the command line's or the
    // settings file's), DefaultHostEndpoint until one is given. An empty address restores the
    // default; a missing final "/" is added. Set at start-up; read from any thread.
    static std::string HostEndpoint();
    static void SetHostEndpoint(std::string address);

    // A fresh token that cancels itself DownloadTimeLimit from now (on the injected clock).
    static std::stop_token DefaultCancellationToken();

    // "Android/" + name: the server path of a level bundle.
    static std::string GetContentPath(std::string_view name);

    // Downloads the server path `name` into `filePath`, retrying (see the class comment).
    // A body whose end the server did not announce is a failed attempt, unless `acceptedEnd`
    // says the caller checks the file complete itself (pictures).
    Task<LoadResult> TransferBundle(std::string name, std::filesystem::path filePath,
                                    std::function<void(float)> onWriteObjectProgressEvent,
                                    std::stop_token cancellationToken, HttpBodyEnd acceptedEnd = HttpBodyEnd::Known);
    // One attempt of TransferBundle.
    Task<LoadResult> TransferBundleInternal(std::string name, std::filesystem::path filePath,
                                            std::function<void(float)> onWriteObjectProgressEvent,
                                            std::stop_token cancellationToken,
                                            HttpBodyEnd acceptedEnd = HttpBodyEnd::Known);

    // The file at the server path `name`, in memory, retrying.
    Task<std::pair<LoadResult, std::string>> DownloadBytes(std::string name);
    Task<std::pair<LoadResult, std::string>> DownloadBytesInternal(std::string name);

    // A record file (the binary record layout of the saved files) at the server path `name`,
    // decoded; retrying. Ends as ConnectionLost, not Canceled, when the application is closing.
    template <BinaryRecordType T>
    Task<std::pair<LoadResult, std::optional<T>>> DownloadFile(std::string name) {
        std::pair<LoadResult, std::optional<T>> result(LoadResult::ConnectionLost, std::nullopt);
        for (std::int32_t attempt = 0;;) {
            if (MainThreadHelper::DisposeToken().stop_requested()) {
                co_return std::pair<LoadResult, std::optional<T>>(LoadResult::ConnectionLost, std::nullopt);
            }
            Task<std::pair<LoadResult, std::optional<T>>> next = DownloadFileInternal<T>(name);
            result = co_await next;
            if (IsFinal(result.first, attempt)) {
                co_return result;
            }
        }
    }

    template <BinaryRecordType T>
    Task<std::pair<LoadResult, std::optional<T>>> DownloadFileInternal(std::string name) {
        using Result = std::pair<LoadResult, std::optional<T>>;
        try {
            CancellationSource linked =
                CancellationSource::CreateLinked({DefaultCancellationToken(), MainThreadHelper::DisposeToken()});
            Task<std::pair<LoadResult, std::string>> download = Load(name, nullptr, linked.Token());
            const std::pair<LoadResult, std::string> loaded = co_await download;
            if (loaded.first != LoadResult::Success) {
                co_return Result(loaded.first, std::nullopt);
            }
            std::string problem;
            std::optional<T> record = BinaryRecord::Decode<T>(
                std::span(reinterpret_cast<const std::uint8_t*>(loaded.second.data()), loaded.second.size()),
                problem);
            if (!record) {
                throw std::runtime_error("the record cannot be read: " + problem);
            }
            co_return Result(LoadResult::Success, std::move(record));
        } catch (const OperationCanceledException&) {
            co_return Result(LoadResult::Canceled, std::nullopt);
        } catch (const std::exception& error) {
            LogRequestError(name, error.what());
            co_return Result(LoadResult::ContentIssue, std::nullopt);
        }
    }

    // One request of HostEndpoint + url into memory. Unexpected errors (an address that does not
    // parse, a failure of the HTTP stack) are logged and give ContentIssue.
    Task<std::pair<LoadResult, std::string>> Load(std::string url, std::function<void(float)> progressChanged,
                                                  std::stop_token cancellationToken);
    // The same into a file; file-system errors are passed on to the caller.
    Task<LoadResult> LoadToFile(std::string url, std::filesystem::path filePath,
                                std::function<void(float)> progressChanged, std::stop_token cancellationToken,
                                HttpBodyEnd acceptedEnd = HttpBodyEnd::Known);

    HttpClient& Client() { return *_client; }
    // The same client, for other fetches from the content server that should share its network
    // thread and connections (the remote settings).
    const std::shared_ptr<HttpClient>& SharedClient() const { return _client; }
    const Options& Settings() const { return _options; }

private:
    // Counts the attempt; true when `result` ends the retry loop.
    static bool IsFinal(LoadResult result, std::int32_t& attempt);
    static void LogRequestError(std::string_view path, std::string_view message);
    static bool IsInsideDataFolder(const std::filesystem::path& filePath);

    std::shared_ptr<HttpClient> _client;
    Options _options;
};

}  // namespace orvia
