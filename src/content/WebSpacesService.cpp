/*
 * Downloads content server files either into the data folder or into memory, retrying outcomes
 * that may pass. The public entry points loop over an internal single attempt until IsFinal
 * accepts its result; each attempt links its cancellation token with the application's dispose
 * token and makes one Request through LoadToFile or Load. Exceptions become LoadResults on the way
 * up, except that LoadToFile lets filesystem errors through so that the layer above can record a
 * disk failure. The host endpoint is shared by all services, guarded by a mutex and read anew for
 * each request, so a change takes effect from the next attempt.
 */
#include "content/WebSpacesService.h"

#include "save/DataStorage.h"
#include "tasks/Awaitables.h"
#include "tasks/TimerQueue.h"

#include <mutex>
#include <system_error>

namespace orvia {

namespace {

std::mutex& EndpointMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string, so callers hold EndpointMutex for as long as they use
// it.
std::string& Endpoint() {
    static std::string endpoint(WebSpacesService::DefaultHostEndpoint);
    return endpoint;
}

}  // namespace

WebSpacesService::WebSpacesService(std::shared_ptr<HttpClient> client) : WebSpacesService(std::move(client), Options{}) {}

// A null client is replaced by one of the service's own, so _client can be dereferenced without a
// check later.
WebSpacesService::WebSpacesService(std::shared_ptr<HttpClient> client, Options options)
    : _client(client ? std::move(client) : std::make_shared<HttpClient>()), _options(options) {}

// Returns a copy made under the lock; a concurrent SetHostEndpoint cannot change the text while a
// caller builds an address from it.
std::string WebSpacesService::HostEndpoint() {
    std::lock_guard lock(EndpointMutex());
    return Endpoint();
}

void WebSpacesService::SetHostEndpoint(std::string address) {
    if (address.empty()) {
        address = DefaultHostEndpoint;
    }
    // Addresses are made by plain concatenation of endpoint and path, so the separator has to be
    // here: an endpoint ending in "/files" is stored ending in "/files/". An empty address has
    // already become the default.
    if (!address.ends_with('/')) {
        address += '/';
    }
    std::lock_guard lock(EndpointMutex());
    Endpoint() = std::move(address);
}

// Each call starts a fresh time limit of its own, counted from the call and not from the first
// byte received.
std::stop_token WebSpacesService::DefaultCancellationToken() {
    std::stop_source source;
    // The timer keeps the source alive until it fires; the token alone outlives nothing.
    TimerQueue::After(DownloadTimeLimit, [source]() mutable { source.request_stop(); });
    return source.get_token();
}

std::string WebSpacesService::GetContentPath(std::string_view name) {
    std::string path(ContentFolder);
    path += name;
    return path;
}

// Counts only retryable results, and counts before comparing: RetryCount is therefore the total
// number of attempts, the first included. If it were 3, the third retryable result would be handed
// to the caller. The caller keeps `attempt` and starts it at 0.
bool WebSpacesService::IsFinal(LoadResult result, std::int32_t& attempt) {
    if (!IsRetryable(result)) {
        return true;
    }
    return ++attempt >= RetryCount;
}

void WebSpacesService::LogRequestError(std::string_view path, std::string_view message) {
    Log::Error("[Remote data loader] Content request path : {}", path);
    Log::Error("[Remote data loader] Content request path : {}", message);
}

bool WebSpacesService::IsInsideDataFolder(const std::filesystem::path& filePath) {
    // Lexical on purpose: the target need not exist yet, and the check must not touch the disk
    // on the caller's thread. The paths come from DataStorage, which builds them from checked names.
    std::error_code ec;
    // Both paths are made absolute and normalized first, so that ".." inside them is resolved
    // before they are compared.
    const std::filesystem::path root = std::filesystem::absolute(DataStorage::DataDirectory(), ec).lexically_normal();
    const std::filesystem::path target = std::filesystem::absolute(filePath, ec).lexically_normal();
    if (ec || !target.has_filename()) {
        return false;
    }
    const std::filesystem::path relative = target.lexically_relative(root);
    // With the root /data, /data/a/../b.png gives "b.png" and is accepted, while /data/../b.png
    // gives "../b.png" and is refused. Whole path components are compared, so a sibling such as
    // /database does not pass as a prefix match. "." is the data folder itself, and an empty
    // result means that no relative path exists, as between two Windows drives.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// ---- Bundles into files ---------------------------------------------------------------------

Task<LoadResult> WebSpacesService::TransferBundle(std::string name, std::filesystem::path filePath,
                                                  std::function<void(float)> onWriteObjectProgressEvent,
                                                  std::stop_token cancellationToken, HttpBodyEnd acceptedEnd) {
    // Checked before the first attempt because an attempt begins by deleting filePath.
    if (!IsInsideDataFolder(filePath)) {
        Log::Error("[Remote data loader] Refusing to write {} outside the data folder {}", filePath.string(),
                   DataStorage::DataDirectory().string());
        co_return LoadResult::ContentIssue;
    }
    LoadResult result = LoadResult::Canceled;
    for (std::int32_t attempt = 0;;) {
        // Looked at before every attempt, so that no retry begins once the application is shutting
        // down.
        if (MainThreadHelper::DisposeToken().stop_requested()) {
            co_return LoadResult::Canceled;
        }
        // Name, path and callback are copied into each attempt, since the next one may need them
        // again.
        Task<LoadResult> next =
            TransferBundleInternal(name, filePath, onWriteObjectProgressEvent, cancellationToken, acceptedEnd);
        result = co_await next;
        if (IsFinal(result, attempt)) {
            co_return result;
        }
    }
}

Task<LoadResult> WebSpacesService::TransferBundleInternal(std::string name, std::filesystem::path filePath,
                                                          std::function<void(float)> onWriteObjectProgressEvent,
                                                          std::stop_token cancellationToken, HttpBodyEnd acceptedEnd) {
    try {
        CancellationSource linked = CancellationSource::CreateLinked({cancellationToken, MainThreadHelper::DisposeToken()});
        // Deleting and creating files is worker's work; the caller comes back to its own thread.
        co_await SwitchToThreadPool();
        // The old file goes before the download starts, so a failed transfer leaves no earlier
        // version behind to be taken for the new one. Both calls throw on failure, which leads to
        // the handler below.
        std::filesystem::remove(filePath);
        std::filesystem::create_directories(filePath.parent_path());
        Task<LoadResult> download =
            LoadToFile(name, filePath, std::move(onWriteObjectProgressEvent), linked.Token(), acceptedEnd);
        const LoadResult result = co_await download;
        co_return result;
    } catch (const std::exception& error) {
        // The error code overload keeps a second disk error during this cleanup from escaping the
        // handler.
        std::error_code ec;
        std::filesystem::remove(filePath, ec);
        if (dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
            // Recorded so that a caller can tell a disk problem from a server problem, as both end
            // as ServerUnavailable: RemoteLoadManager::LoadSprite asks DataStorage::IsDiskFailure
            // and then loads the picture into memory instead.
            DataStorage::NoteWriteFailure(filePath);
        }
        if (!dynamic_cast<const OperationCanceledException*>(&error)) {
            Log::Error("[Remote data loader] Content : {}", name);
            Log::Error("[Remote data loader] Request path : {}", error.what());
        }
        co_return LoadResult::ServerUnavailable;
    }
}

// ---- Files into memory ----------------------------------------------------------------------

Task<std::pair<LoadResult, std::string>> WebSpacesService::DownloadBytes(std::string name) {
    std::pair<LoadResult, std::string> result(LoadResult::Canceled, std::string());
    for (std::int32_t attempt = 0;;) {
        if (MainThreadHelper::DisposeToken().stop_requested()) {
            co_return std::pair<LoadResult, std::string>(LoadResult::Canceled, std::string());
        }
        Task<std::pair<LoadResult, std::string>> next = DownloadBytesInternal(name);
        result = co_await next;
        if (IsFinal(result.first, attempt)) {
            co_return result;
        }
    }
}

Task<std::pair<LoadResult, std::string>> WebSpacesService::DownloadBytesInternal(std::string name) {
    try {
        // Made inside the attempt, so a retry gets the full time limit again and not what the
        // previous one left over.
        CancellationSource linked =
            CancellationSource::CreateLinked({DefaultCancellationToken(), MainThreadHelper::DisposeToken()});
        Task<std::pair<LoadResult, std::string>> download = Load(name, nullptr, linked.Token());
        std::pair<LoadResult, std::string> loaded = co_await download;
        co_return loaded;
    } catch (const OperationCanceledException&) {
        co_return std::pair<LoadResult, std::string>(LoadResult::Canceled, std::string());
    } catch (const std::exception& error) {
        LogRequestError(name, error.what());
        co_return std::pair<LoadResult, std::string>(LoadResult::ContentIssue, std::string());
    }
}

// ---- One request ----------------------------------------------------------------------------

Task<std::pair<LoadResult, std::string>> WebSpacesService::Load(std::string url,
                                                                std::function<void(float)> progressChanged,
                                                                std::stop_token cancellationToken) {
    // Taken once per request, so the address in the log is the one that was used even if the
    // endpoint changes meanwhile.
    const std::string address = HostEndpoint() + url;
    try {
        // Lives in this coroutine's frame until the exchange is over, as the running task refers
        // to it. It is built inside the try because an invalid address throws, which ends as
        // ContentIssue.
        Request request(address, *_client, _options.IdleTimeout);
        if (progressChanged) {
            request.ProgressChanged().Subscribe(std::move(progressChanged));
        }
        Task<std::pair<LoadResult, std::string>> exchange = request.Execute(std::move(cancellationToken));
        std::pair<LoadResult, std::string> loaded = co_await exchange;
        co_return loaded;
    } catch (const OperationCanceledException&) {
        co_return std::pair<LoadResult, std::string>(LoadResult::Canceled, std::string());
    } catch (const std::exception& error) {
        LogRequestError(address, error.what());
        co_return std::pair<LoadResult, std::string>(LoadResult::ContentIssue, std::string());
    }
}

Task<LoadResult> WebSpacesService::LoadToFile(std::string url, std::filesystem::path filePath,
                                              std::function<void(float)> progressChanged,
                                              std::stop_token cancellationToken, HttpBodyEnd acceptedEnd) {
    const std::string address = HostEndpoint() + url;
    try {
        Request request(address, *_client, _options.IdleTimeout);
        // Has to precede ExecuteToFile, which copies the setting into the request it sends.
        request.SetAcceptedEnd(acceptedEnd);
        if (progressChanged) {
            request.ProgressChanged().Subscribe(std::move(progressChanged));
        }
        Task<LoadResult> exchange = request.ExecuteToFile(std::move(filePath), std::move(cancellationToken));
        const LoadResult result = co_await exchange;
        co_return result;
    } catch (const std::filesystem::filesystem_error&) {
        // Caught ahead of std::exception, which would otherwise turn it into ContentIssue;
        // TransferBundleInternal needs the original type to note the write failure.
        throw;
    } catch (const OperationCanceledException&) {
        co_return LoadResult::Canceled;
    } catch (const std::exception& error) {
        LogRequestError(address, error.what());
        co_return LoadResult::ContentIssue;
    }
}

}  // namespace orvia
