/*
 * Runs HTTP exchanges through one libcurl multi handle on a dedicated network thread. Send hands
 * its request to Submit, which checks it and queues a Transfer under the mutex; the network
 * thread's loop picks it up, lets curl drive it through the header, body and progress callbacks,
 * and ends it in Finish, which completes the task that Send awaits. Failures come back as a
 * response carrying an HttpFailure and a message. Other threads touch only the mutex-guarded queue
 * and stop flag, the atomic counter and a transfer's cancel flag, and wake the loop with
 * curl_multi_wakeup; everything else about a running transfer belongs to the network thread.
 */
#include "platform/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tasks/Awaitables.h"
#include "tasks/TaskCompletionSource.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvia {

namespace {

// Set on the network thread, so that Send can move its caller off it.
thread_local bool t_isNetworkThread = false;

// A bigger receive buffer than curl's 16 KiB default: fewer callbacks per megabyte of bundle.
constexpr long ReceiveBufferBytes = 256 * 1024;
// How often the network thread wakes while transfers run, at the latest: the idle timeouts are
// checked this often even when no byte arrives.
constexpr int ActivePollMilliseconds = 50;
// The wait while nothing runs. It does not delay new work, because Submit, Shutdown and a cancel
// hook each end the poll early with curl_multi_wakeup.
constexpr int IdlePollMilliseconds = 1000;

// Goes through call_once because clients may be built on several threads, and because the static
// NormalizeUrl uses curl even when no client exists yet.
void EnsureCurlInitialized() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Consulted in Finish only when no callback recorded an abort reason. That matters for the write
// and abort codes: a body over the limit also ends in CURLE_WRITE_ERROR, and would read as a file
// failure if the recorded reason did not come first.
HttpFailure Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpFailure::None;
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::ConnectFailure;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpFailure::NameResolutionFailure;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_HTTP_RETURNED_ERROR:
            return HttpFailure::ProtocolError;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpFailure::ReceiveFailure;
        case CURLE_GOT_NOTHING:
            return HttpFailure::ConnectionClosed;
        case CURLE_SEND_ERROR:
            return HttpFailure::SendFailure;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpFailure::TrustFailure;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
            return HttpFailure::SecureChannelFailure;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_BAD_CONTENT_ENCODING:
            return HttpFailure::ServerProtocolViolation;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::MessageLengthLimitExceeded;
        case CURLE_WRITE_ERROR:
            return HttpFailure::FileWriteFailure;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpFailure::RequestCanceled;
        default:
            return HttpFailure::UnknownError;
    }
}

// Says which bytes NormalizeUrl must percent-encode: controls and space, DEL and everything above
// ASCII, and a few punctuation marks. '%' is not among them, so an address that is already escaped
// is not escaped twice: "%20" stays "%20".
bool IsUnsafeUrlByte(unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
           c == '{' || c == '|' || c == '}';
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can point out a value added
// later; the return after the switch covers a number outside the enum. Note that None reads as
// "Success".
std::string_view HttpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None: return "Success";
        case HttpFailure::ConnectFailure: return "ConnectFailure";
        case HttpFailure::NameResolutionFailure: return "NameResolutionFailure";
        case HttpFailure::Timeout: return "Timeout";
        case HttpFailure::ProtocolError: return "ProtocolError";
        case HttpFailure::ReceiveFailure: return "ReceiveFailure";
        case HttpFailure::SendFailure: return "SendFailure";
        case HttpFailure::ConnectionClosed: return "ConnectionClosed";
        case HttpFailure::TrustFailure: return "TrustFailure";
        case HttpFailure::SecureChannelFailure: return "SecureChannelFailure";
        case HttpFailure::ServerProtocolViolation: return "ServerProtocolViolation";
        case HttpFailure::MessageLengthLimitExceeded: return "MessageLengthLimitExceeded";
        case HttpFailure::RequestCanceled: return "RequestCanceled";
        case HttpFailure::FileWriteFailure: return "FileWriteFailure";
        case HttpFailure::UnknownError: return "UnknownError";
    }
    return "UnknownError";
}

// ---- One exchange ---------------------------------------------------------------------------

namespace {

struct Transfer;

// Runs on whichever thread cancels the caller's token: it only raises a flag and wakes the
// network thread, which does the rest.
struct CancelHook {
    // Not owned. It stays valid while the hook is registered, because ~Transfer resets the hook
    // first and a stop_callback's destructor waits for a call running on another thread.
    Transfer* transfer;
    void operator()() const noexcept;
};

// The state of one exchange, from Submit to Finish. It lives on the heap behind a unique_ptr and
// never moves, since curl and the cancel hook hold its raw address while the owning pointer
// travels from the pending list to the running one.
struct Transfer {
    HttpRequest request;
    TaskCompletionSource<HttpResponse> source;
    const IClock* clock = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::string body;
    std::filesystem::path temporaryPath;
    FILE* file = nullptr;
    curl_slist* headers = nullptr;

    // The one member written by a foreign thread once the transfer is queued, hence atomic.
    std::atomic<bool> isCancelRequested{false};
    // Declared after everything the hook touches, so it is unregistered first.
    std::optional<std::stop_callback<CancelHook>> cancelHook;

    // What the headers of the last answer (after redirects) said about where its body ends.
    bool hasLength = false;
    bool isChunked = false;

    // When the exchange began or a header or body chunk last arrived; OnProgress measures the idle
    // timeout from here.
    IClock::SteadyTime lastActivity{};
    std::uint64_t received = 0;
    std::uint64_t reported = 0;
    // Tells "nothing reported yet" from "zero bytes reported", so that the progress callback hears
    // once about an exchange that has received nothing.
    bool hasReported = false;
    // Set when one of our callbacks ends the exchange, since curl then only says "aborted".
    HttpFailure abortReason = HttpFailure::None;
    std::string abortMessage;

    // A null clock is looked up at each use instead of being stored, so a change of Time::Clock()
    // takes effect on running transfers too.
    const IClock& Clock() const { return clock ? *clock : Time::Clock(); }
    bool IsFileRequest() const { return !request.TargetFile.empty(); }
    void Touch() { lastActivity = Clock().SteadyNow(); }

    // The first reason wins. A later one, such as the client shutting down, does not overwrite
    // what ended the exchange.
    void Abort(HttpFailure reason, std::string message) {
        if (abortReason == HttpFailure::None) {
            abortReason = reason;
            abortMessage = std::move(message);
        }
    }

    // The order matters. The hook goes first so that no cancellation can touch a half-destroyed
    // transfer; the easy handle leaves the multi handle before it is cleaned up, as curl requires;
    // the header list goes last because curl uses it without copying while the handle lives.
    ~Transfer() {
        cancelHook.reset();
        if (file) {
            std::fclose(file);
        }
        if (easy) {
            if (multi) {
                curl_multi_remove_handle(multi, easy);
            }
            curl_easy_cleanup(easy);
        }
        if (headers) {
            curl_slist_free_all(headers);
        }
    }
};

void CancelHook::operator()() const noexcept {
    // The flag is raised before the wakeup, so the loop finds it set when the poll returns.
    transfer->isCancelRequested = true;
    if (transfer->multi) {
        curl_multi_wakeup(transfer->multi);
    }
}

// Compares without regard to case, but `name` itself must be given in lower case. The colon has to
// follow directly: "Content-Length: 5" matches "content-length" because character 14 is ':', while
// "Content-Length-X: 5" does not.
bool IsHeaderNamed(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return false;
    }
    return std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

// A plain substring search on a lower-cased copy, so `word` must be lower case. It finds "chunked"
// in "Transfer-Encoding: gzip, Chunked".
bool ContainsWord(std::string_view text, std::string_view word) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Called by curl once per header line, including the status line of every answer in a redirect
// chain. Must return the full length, since any other count makes curl fail the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->Touch();
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer: a redirect's or an interim one's headers say nothing about the final body.
        transfer->hasLength = false;
        transfer->isChunked = false;
    } else if (IsHeaderNamed(line, "content-length")) {
        transfer->hasLength = true;
    } else if (IsHeaderNamed(line, "transfer-encoding") && ContainsWord(line, "chunked")) {
        transfer->isChunked = true;
    }
    return size * count;
}

// Whether the answer said where its body ends, so that the library could tell a body cut off.
// HTTP/2 and later end every stream with a frame of their own.
bool IsBodyEndKnown(const Transfer& transfer, long status) {
    long version = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_VERSION, &version);
    return transfer.hasLength || transfer.isChunked || status == 204 || status == 304 ||
           version >= CURL_HTTP_VERSION_2_0;
}

// Receives the body in pieces and puts them in the file or in memory. The limit is checked before
// anything is stored: with MaxBodyBytes 100 and 90 received, a piece of 10 is taken and one of 20
// ends the exchange. Counting here also covers a body whose length was never announced.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer->Touch();
    if (transfer->received + length > transfer->request.MaxBodyBytes) {
        transfer->Abort(HttpFailure::MessageLengthLimitExceeded,
                        "the body is larger than " + std::to_string(transfer->request.MaxBodyBytes) + " bytes");
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer->IsFileRequest()) {
        // Opened on the first piece of body, so an exchange that fails before any data arrives
        // creates no file.
        if (!transfer->file) {
            transfer->file = std::fopen(transfer->temporaryPath.c_str(), "wb");
            if (!transfer->file) {
                transfer->Abort(HttpFailure::FileWriteFailure, "cannot create " + transfer->temporaryPath.string() +
                                                                   ": " + std::generic_category().message(errno));
                return CURL_WRITEFUNC_ERROR;
            }
        }
        if (std::fwrite(data, 1, length, transfer->file) != length) {
            transfer->Abort(HttpFailure::FileWriteFailure, "cannot write " + transfer->temporaryPath.string() + ": " +
                                                               std::generic_category().message(errno));
            return CURL_WRITEFUNC_ERROR;
        }
    } else {
        transfer->body.append(data, length);
    }
    transfer->received += length;
    return length;
}

// Called by curl while a transfer is driven, even when no data arrives; a nonzero return aborts
// it. That makes it the place for checks that cannot wait for a byte: cancellation, an announced
// size over the limit, and the idle timeout.
int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->isCancelRequested) {
        transfer->Abort(HttpFailure::RequestCanceled, "the request was canceled");
        return 1;
    }
    // Zero stands for a length not known, and is passed on to the progress callback as such.
    const auto total = static_cast<std::uint64_t>(std::max<curl_off_t>(downloadTotal, 0));
    if (total > transfer->request.MaxBodyBytes) {
        transfer->Abort(HttpFailure::MessageLengthLimitExceeded,
                        "the server announced " + std::to_string(total) + " bytes, more than " +
                            std::to_string(transfer->request.MaxBodyBytes));
        return 1;
    }
    // Reports the first call and then only changes: calls that see 0, 0, 500, 500 bytes give two
    // reports, 0 and 500.
    if (transfer->request.Progress && (!transfer->hasReported || transfer->received != transfer->reported)) {
        transfer->hasReported = true;
        transfer->reported = transfer->received;
        // An exception must not travel through curl's C frames, so it is logged and the download
        // goes on.
        try {
            transfer->request.Progress(transfer->received, total);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    // A timeout of zero turns the check off. With 10000 ms, a silence of 9999 ms passes and one of
    // 10000 ms aborts. Time spent connecting counts too, because Begin sets the starting point.
    const auto idle = transfer->request.IdleTimeout;
    if (idle.count() > 0 && transfer->Clock().SteadyNow() - transfer->lastActivity >= idle) {
        transfer->Abort(HttpFailure::Timeout, "no data for " + std::to_string(idle.count()) + " ms");
        return 1;
    }
    return 0;
}

}  // namespace

// ---- The network thread ---------------------------------------------------------------------

// The network thread keeps the state alive while it runs: the last owner of a client may let it
// go from the network thread itself (a coroutine holding the client that ends there, e.g. one
// dropped by a pool that is shutting down), and the loop must then run on to its end.
class HttpClient::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(const IClock* clock) : _clock(clock) {
        EnsureCurlInitialized();
        _multi = curl_multi_init();
    }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object. The captured pointer is what keeps the state alive until Run returns.
    void Start() {
        _thread = std::thread([self = shared_from_this()] { self->Run(); });
    }

    ~Impl() {
        Shutdown();
        if (_thread.joinable()) {
            // Only the network thread itself gets here with the thread unjoined: it is letting go
            // of the state as it ends.
            _thread.detach();
        }
        // Every easy handle has to be gone by now; Run guarantees that by finishing all transfers
        // before it returns.
        curl_multi_cleanup(_multi);
    }

    // Callable from any thread. A request that is already cancelled, has an unusable address or
    // comes after shutdown is answered through `source` at once and never counted as active; any
    // other is answered by Finish.
    void Submit(HttpRequest request, std::stop_token token, const TaskCompletionSource<HttpResponse>& source) {
        if (token.stop_requested()) {
            Reject(source, HttpFailure::RequestCanceled, "the request was canceled before it started");
            return;
        }
        std::optional<std::string> url = NormalizeUrl(request.Url);
        if (!url) {
            Reject(source, HttpFailure::UnknownError, "not an http address: " + request.Url);
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(request);
        transfer->request.Url = std::move(*url);
        transfer->source = source;
        transfer->clock = _clock;
        transfer->multi = _multi;
        {
            std::lock_guard lock(_mutex);
            // Checked under the same lock that guards the queue. Run takes the queue and reads
            // this flag in one locked step, so a transfer is either in its last batch or refused
            // here, and no waiter is left hanging.
            if (_isStopping) {
                Reject(source, HttpFailure::RequestCanceled, "the HTTP client has shut down");
                return;
            }
            ++_active;
            // The hook only sets a flag and wakes the thread (no lock), so registering it here is
            // safe even when it runs at once because the token was cancelled just now.
            if (token.stop_possible()) {
                transfer->cancelHook.emplace(token, CancelHook{transfer.get()});
            }
            _pending.push_back(std::move(transfer));
        }
        curl_multi_wakeup(_multi);
    }

    // May be called repeatedly: once the thread is joined, further calls return early. On the
    // network thread it only raises the flag, since a thread cannot join itself, and the loop ends
    // after the current pass.
    void Shutdown() {
        {
            std::lock_guard lock(_mutex);
            if (_isStopping && !_thread.joinable()) {
                return;
            }
            _isStopping = true;
        }
        curl_multi_wakeup(_multi);
        if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) {
            _thread.join();
        }
    }

    std::size_t ActiveCount() const { return _active.load(); }

private:
    static void Reject(const TaskCompletionSource<HttpResponse>& source, HttpFailure failure, std::string message) {
        HttpResponse response;
        response.Failure = failure;
        response.Message = std::move(message);
        source.TrySetResult(std::move(response));
    }

    // Each pass takes over new transfers, ends cancelled ones, lets curl work, collects what is
    // done and then sleeps until there is socket activity, a wakeup or the poll limit. The mutex
    // is held only to take the queue, so callbacks and completions run without it.
    void Run() {
        t_isNetworkThread = true;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            bool isStopping = false;
            {
                std::lock_guard lock(_mutex);
                incoming.swap(_pending);
                isStopping = _isStopping;
            }
            if (isStopping) {
                // Never started; the loop below ends them with the running ones.
                for (auto& transfer : incoming) {
                    _running.push_back(std::move(transfer));
                }
                break;
            }
            for (auto& transfer : incoming) {
                Begin(std::move(transfer));
            }
            // Cancellations first: a cancelled transfer must not be fed any more data.
            for (std::size_t i = 0; i < _running.size();) {
                if (_running[i]->isCancelRequested) {
                    _running[i]->Abort(HttpFailure::RequestCanceled, "the request was canceled");
                    Finish(i, CURLE_ABORTED_BY_CALLBACK);
                } else {
                    ++i;
                }
            }
            int stillRunning = 0;
            curl_multi_perform(_multi, &stillRunning);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                const auto found = std::find_if(_running.begin(), _running.end(), [&](const auto& transfer) {
                    return transfer->easy == message->easy_handle;
                });
                if (found != _running.end()) {
                    // Finish removes the easy handle, which invalidates `message`; the result is
                    // passed by value and the message is not read again.
                    Finish(static_cast<std::size_t>(found - _running.begin()), message->data.result);
                }
            }
            curl_multi_poll(_multi, nullptr, 0, _running.empty() ? IdlePollMilliseconds : ActivePollMilliseconds,
                            nullptr);
        }
        // Answers every remaining waiter, so no Send stays suspended after a shutdown. Taking the
        // last entry each time avoids shifting the others.
        while (!_running.empty()) {
            _running.back()->Abort(HttpFailure::RequestCanceled, "the HTTP client has shut down");
            Finish(_running.size() - 1, CURLE_ABORTED_BY_CALLBACK);
        }
    }

    // Puts the transfer in the running list before anything can fail, so that each error path can
    // end it through Finish like any other. The reference stays good when the vector grows,
    // because only the owning pointers move.
    void Begin(std::unique_ptr<Transfer> transfer) {
        Transfer& t = *transfer;
        _running.push_back(std::move(transfer));
        const std::size_t index = _running.size() - 1;
        t.easy = curl_easy_init();
        if (!t.easy) {
            t.Abort(HttpFailure::UnknownError, "cannot create a transfer");
            Finish(index, CURLE_FAILED_INIT);
            return;
        }
        if (t.IsFileRequest()) {
            t.temporaryPath = TemporaryPathFor(t.request.TargetFile);
        }
        CURL* easy = t.easy;
        curl_easy_setopt(easy, CURLOPT_URL, t.request.Url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // NormalizeUrl sees only the first address; this holds the ones a server redirects to
        // within the same two schemes.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Error answers are failures: their bodies never reach the file or the caller.
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.MaxBodyBytes));
        // Zero leaves curl's own default for connecting in force, while a zero TimeLimit below
        // means no total limit.
        if (t.request.ConnectTimeout.count() > 0) {
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.ConnectTimeout.count()));
        }
        if (t.request.TimeLimit.count() > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.TimeLimit.count()));
        }
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        if (t.request.PostBody) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size is given explicitly so that a body may contain zero bytes. POSTFIELDS does
            // not copy the data; it stays in the transfer's request until the handle is freed.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.PostBody->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.PostBody->data());
            t.headers = curl_slist_append(nullptr, ("Content-Type: " + t.request.PostContentType).c_str());
            // A batch is small: no "Expect: 100-continue" round trip before it.
            t.headers = curl_slist_append(t.headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
        }
        // Without this the last activity would be the clock's epoch, and the first progress call
        // could take the exchange for long idle. Time spent in the queue is not counted.
        t.Touch();
        if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
            t.Abort(HttpFailure::UnknownError, "cannot start the transfer");
            Finish(index, CURLE_FAILED_INIT);
        }
    }

    // Ends the transfer at `index`: settles the file, hands the response to the waiter, frees
    // the handle.
    void Finish(std::size_t index, CURLcode code) {
        std::unique_ptr<Transfer> transfer = std::move(_running[index]);
        _running.erase(_running.begin() + static_cast<std::ptrdiff_t>(index));

        HttpResponse response;
        long status = 0;
        if (transfer->easy) {
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        }
        // Stays 0 when no answer arrived at all, as after a failed connection.
        response.Status = static_cast<int>(status);
        response.TransportCode = static_cast<int>(code);
        response.BytesReceived = transfer->received;
        // Our own reason outranks curl's code, which says only that a callback stopped the
        // transfer.
        if (transfer->abortReason != HttpFailure::None) {
            response.Failure = transfer->abortReason;
            response.Message = transfer->abortMessage;
        } else if (code == CURLE_OK) {
            // Without FAILONERROR's help (a 1xx or 3xx that was not followed) anything but 2xx
            // still is no file.
            response.Failure = status >= 200 && status < 300 ? HttpFailure::None : HttpFailure::ProtocolError;
            if (response.Failure != HttpFailure::None) {
                response.Message = "HTTP status " + std::to_string(status);
            } else if (!IsBodyEndKnown(*transfer, status)) {
                response.IsCloseDelimited = true;
                if (transfer->request.AcceptedEnd == HttpBodyEnd::Known) {
                    response.Failure = HttpFailure::ReceiveFailure;
                    response.Message = "the server announced no length and closed the connection after " +
                                       std::to_string(transfer->received) + " bytes: the body may be cut off";
                }
            }
        } else {
            response.Failure = Classify(code);
            response.Message = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
        }

        if (transfer->IsFileRequest()) {
            SettleFile(*transfer, response);
        } else if (response.IsSuccess()) {
            response.Body = std::move(transfer->body);
        }

        // The source is copied out so that the transfer can go first. By the time the waiter
        // resumes, the handle is freed, the cancel hook is unregistered and ActiveCount no longer
        // includes this exchange.
        const TaskCompletionSource<HttpResponse> source = transfer->source;
        transfer.reset();
        --_active;
        source.TrySetResult(std::move(response));
    }

    // Moves a complete download into place, or removes what a failed one wrote.
    static void SettleFile(Transfer& transfer, HttpResponse& response) {
        std::error_code ec;
        if (response.IsSuccess() && !transfer.file) {
            // An empty body never reached the write callback; the file still has to exist.
            transfer.file = std::fopen(transfer.temporaryPath.c_str(), "wb");
            if (!transfer.file) {
                response.Failure = HttpFailure::FileWriteFailure;
                response.Message = "cannot create " + transfer.temporaryPath.string() + ": " +
                                   std::generic_category().message(errno);
            }
        }
        if (transfer.file) {
            // Buffered data may reach the disk only now, so a full disk can first show up as a
            // failed close.
            const bool isClosed = std::fclose(transfer.file) == 0;
            transfer.file = nullptr;
            if (!isClosed && response.IsSuccess()) {
                response.Failure = HttpFailure::FileWriteFailure;
                response.Message = "cannot write " + transfer.temporaryPath.string() + ": " +
                                   std::generic_category().message(errno);
            }
        }
        if (response.IsSuccess()) {
            std::filesystem::rename(transfer.temporaryPath, transfer.request.TargetFile, ec);
            if (ec) {
                response.Failure = HttpFailure::FileWriteFailure;
                response.Message = "cannot move the download to " + transfer.request.TargetFile.string() + ": " +
                                   ec.message();
            }
        }
        // The path is empty when the transfer never got as far as Begin naming it, for instance
        // after a shutdown while queued.
        if (!response.IsSuccess() && !transfer.temporaryPath.empty()) {
            std::filesystem::remove(transfer.temporaryPath, ec);
        }
    }

    // Not owned; when given, it must outlive the client.
    const IClock* _clock;
    CURLM* _multi = nullptr;
    std::thread _thread;

    mutable std::mutex _mutex;
    bool _isStopping = false;
    std::vector<std::unique_ptr<Transfer>> _pending;
    // Counts queued and running transfers alike: raised in Submit, lowered in Finish.
    std::atomic<std::size_t> _active{0};

    // Network thread only.
    std::vector<std::unique_ptr<Transfer>> _running;
};

// ---- The facade -----------------------------------------------------------------------------

HttpClient::HttpClient(const IClock* clock) : _impl(std::make_shared<Impl>(clock)) { _impl->Start(); }

// Stops the network thread (joining it, unless this runs on it); the state goes with whichever
// of the two lets go last.
HttpClient::~HttpClient() { _impl->Shutdown(); }

// The token is the way to give up early; the response then carries RequestCanceled. A refused
// request has its result set before the await, so both paths end the same way.
Task<HttpResponse> HttpClient::Send(HttpRequest request, std::stop_token token) {
    TaskCompletionSource<HttpResponse> source;
    _impl->Submit(std::move(request), std::move(token), source);
    HttpResponse response = co_await source.Task();
    if (t_isNetworkThread) {
        // A worker's continuation would otherwise run on the network thread and hold up every
        // other transfer while it works.
        co_await SwitchToThreadPool();
    }
    co_return response;
}

void HttpClient::Shutdown() { _impl->Shutdown(); }

std::size_t HttpClient::ActiveCount() const { return _impl->ActiveCount(); }

// Returns the address with unsafe bytes escaped, or nothing when curl cannot parse it, the scheme
// is not http or https, or the host is empty. A zero byte is refused because it would end the C
// string early and hide the rest. The escape is built from the two halves of the byte: a space,
// 0x20, becomes "%20", and 0xC3 becomes "%C3".
std::optional<std::string> HttpClient::NormalizeUrl(std::string_view url) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            return std::nullopt;
        }
        if (IsUnsafeUrlByte(byte)) {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    EnsureCurlInitialized();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, encoded.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    const bool hasScheme = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    const bool hasHost = curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    // Copied, and the host tested, before curl_free releases both strings.
    const std::string schemeText = hasScheme && scheme ? scheme : "";
    const bool isHostEmpty = !hasHost || !host || host[0] == '\0';
    curl_free(scheme);
    curl_free(host);
    if ((schemeText != "http" && schemeText != "https") || isHostEmpty) {
        return std::nullopt;
    }
    return encoded;
}

// Extends the target's own name, so the file lies in the same folder and the rename need not cross
// file systems. The counter keeps two downloads of one target apart within this process: the first
// for "ad.png" gets "ad.png.1" plus TemporarySuffix, the next "ad.png.2" plus the same.
std::filesystem::path HttpClient::TemporaryPathFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "." + std::to_string(...).
    std::string suffix(1, '.');
    suffix += std::to_string(++counter);
    suffix += TemporarySuffix;
    std::filesystem::path temporary = target;
    temporary += suffix;
    return temporary;
}

}  // namespace orvia
