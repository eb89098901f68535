/*
 * Serves files below a root folder over HTTP and deliberately spoils chosen answers according to
 * fault rules. A request is logged by path, takes at most one rule, may be held or answered by
 * that rule, and otherwise goes on to file lookup or, for a POST to the collector path, to the
 * analytics collector. Two mutexes divide the state: _lifecycleMutex orders starting, stopping and
 * refusing, while _mutex guards the rules, the request log, the stall count and the release
 * generation. Shutdown takes _mutex while its caller holds _lifecycleMutex, so code holding _mutex
 * must not go on to take _lifecycleMutex.
 */
#include "serve/ContentServer.h"

#include "serve/AnalyticsCollector.h"

#include "engine/core/Log.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace orvia {

namespace {

// The whole text has to be one non-negative number: "12x" fails because from_chars stops before
// the end, and "-3" fails the last test. The output may already have been written when the result
// is false, so callers use it only on success.
bool ParseNumber(std::string_view text, long long& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::string ContentTypeFor(const std::filesystem::path& path, const std::string& body) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".json") return "application/json";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    if (extension == ".bundle" || extension == ".zip") return "application/zip";
    if (extension == ".txt") return "text/plain";
    if (extension.empty()) {
        // Extension-less answers such as the consent-region endpoint are JSON documents.
        const auto first = std::find_if(body.begin(), body.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
        // The first character that is not white space decides, so an indented JSON document is
        // recognised too. An empty or blank body falls through to the binary type.
        if (first != body.end() && (*first == '{' || *first == '[')) {
            return "application/json";
        }
    }
    return "application/octet-stream";
}

}  // namespace

// Counts a request as stalled for as long as it is held by a fault.
class ContentServer::StallGuard {
public:
    // Both ends of the guard lock _mutex themselves, so it must be created and destroyed while the
    // calling thread does not hold that mutex. The notification is what lets WaitForStalled see
    // the new count.
    explicit StallGuard(ContentServer& server) : _server(server) {
        std::lock_guard lock(_server._mutex);
        ++_server._stalled;
        _server._changed.notify_all();
    }
    ~StallGuard() {
        std::lock_guard lock(_server._mutex);
        --_server._stalled;
        _server._changed.notify_all();
    }
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

private:
    ContentServer& _server;
};

// ---- Fault rules ----------------------------------------------------------------------------

bool ContentFaultRule::Matches(std::string_view pattern, std::string_view path) {
    // A greedy match that remembers only the latest "*". On a mismatch it goes back to just after
    // that star and lets the star swallow one more character. With "*ab" against "aab", the star
    // first takes nothing, "a" matches and "b" fails on the second "a"; resumeAt then becomes 1
    // and "ab" matches the rest.
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (s < path.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == path[s])) {
            ++p;
            ++s;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = s;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            s = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::optional<ContentFaultRule> ContentFaultRule::Parse(std::string_view text, std::string& error) {
    ContentFaultRule rule;
    const std::string whole(text);
    // The last "#" starts the count, so a pattern that itself holds a "#" needs an explicit count:
    // "404@a#b#1" works, while "404@a#b" is refused because "b" is not a number.
    if (const std::size_t hash = text.rfind('#'); hash != std::string_view::npos) {
        long long times = 0;
        if (!ParseNumber(text.substr(hash + 1), times) || times < 1) {
            error = "\"" + whole + "\": the count after \"#\" must be a whole number of at least 1";
            return std::nullopt;
        }
        rule.Times = static_cast<int>(times);
        text = text.substr(0, hash);
    }
    if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
        rule.PathPattern = std::string(text.substr(at + 1));
        // Request paths lose one leading slash before they are matched, so the pattern has to lose
        // its own or it would not line up with them.
        if (rule.PathPattern.starts_with('/')) {
            rule.PathPattern.erase(0, 1);
        }
        if (rule.PathPattern.empty()) {
            error = "\"" + whole + "\": the pattern after \"@\" is empty";
            return std::nullopt;
        }
        text = text.substr(0, at);
    }
    const std::size_t colon = text.find(':');
    const std::string_view kind = text.substr(0, colon);
    // The arguments are empty both when there is no colon and when nothing follows it, so the
    // kinds without arguments accept either form.
    const std::string_view args = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    long long number = 0;
    if (kind == "silence" && args.empty()) {
        rule.Kind = ContentFault::Silence;
    } else if (kind == "delay" && ParseNumber(args, number)) {
        rule.Kind = ContentFault::Delay;
        rule.Wait = std::chrono::milliseconds(number);
    } else if (kind == "truncate" && ParseNumber(args, number)) {
        // Zero is allowed here and means that no byte of the body is sent, unlike drip, where a
        // piece of zero bytes would never get to the end.
        rule.Kind = ContentFault::Truncate;
        rule.Bytes = static_cast<std::size_t>(number);
    } else if (kind == "drip" && args.find('/') != std::string_view::npos) {
        // Only text with a slash gets here; "drip:512" without one ends in the general message
        // below. "drip:512/20" sets Bytes to 512 and Wait to 20 ms, and an interval of 0 is
        // accepted.
        long long interval = 0;
        const std::size_t slash = args.find('/');
        if (!ParseNumber(args.substr(0, slash), number) || number < 1 || !ParseNumber(args.substr(slash + 1), interval)) {
            error = "\"" + whole + "\": drip takes BYTES/MS, e.g. drip:512/20";
            return std::nullopt;
        }
        rule.Kind = ContentFault::Drip;
        rule.Bytes = static_cast<std::size_t>(number);
        rule.Wait = std::chrono::milliseconds(interval);
    } else if (args.empty() && ParseNumber(kind, number) && number >= 100 && number <= 599) {
        rule.Kind = ContentFault::Status;
        rule.Status = static_cast<int>(number);
    } else {
        error = "\"" + whole +
                "\": expected silence, delay:MS, a status code (404, 500), truncate:BYTES or drip:BYTES/MS, "
                "then optionally @PATTERN and #TIMES";
        return std::nullopt;
    }
    return rule;
}

// Writes the form that Parse reads, with the pattern always spelled out: a rule parsed from
// "delay:1500" comes back as "delay:1500@*". A negative Times means no limit and is left out.
std::string ContentFaultRule::ToString() const {
    std::string text;
    switch (Kind) {
        case ContentFault::Silence: text = "silence"; break;
        case ContentFault::Delay: text = "delay:" + std::to_string(Wait.count()); break;
        case ContentFault::Status: text = std::to_string(Status); break;
        case ContentFault::Truncate: text = "truncate:" + std::to_string(Bytes); break;
        case ContentFault::Drip: text = "drip:" + std::to_string(Bytes) + "/" + std::to_string(Wait.count()); break;
    }
    text += "@" + PathPattern;
    if (Times >= 0) {
        text += "#" + std::to_string(Times);
    }
    return text;
}

// ---- Server ---------------------------------------------------------------------------------

ContentServer::ContentServer(std::filesystem::path root)
    : _root(std::move(root)), _ownClock(std::make_unique<RealClock>()), _clock(*_ownClock) {}

// The clock is kept by reference and must outlive the server; _ownClock stays null here. The other
// constructor binds _clock to *_ownClock, which relies on _ownClock being declared before _clock
// in the class.
ContentServer::ContentServer(std::filesystem::path root, const IClock& clock) : _root(std::move(root)), _clock(clock) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(int port, const std::string& host) {
    std::lock_guard lifecycle(_lifecycleMutex);
    if (_isStarted) {
        Log::Warning("[Content server] Already serving {} at {}", _root.string(), BaseUrl());
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(_root, ec)) {
        Log::Error("[Content server] {} is not a folder", _root.string());
        return false;
    }
    // Resolve compares resolved files with this path component by component, so it has to be free
    // of links and relative parts itself.
    _canonicalRoot = std::filesystem::canonical(_root, ec);
    if (ec) {
        Log::Error("[Content server] Cannot resolve {}: {}", _root.string(), ec.message());
        return false;
    }
    // Listen binds to _host, so it must be set before the call.
    _host = host;
    if (!Listen(port)) {
        return false;
    }
    _isStarted = true;
    _isRefusing = false;
    Log::Info("[Content server] Serving {} at {}", _root.string(), BaseUrl());
    return true;
}

// Binds the port, starts the accept thread and returns once that thread is accepting or has given
// up. Start and SetRefusing call it with _lifecycleMutex held and no server present. On failure
// _server is empty and no thread is left running.
bool ContentServer::Listen(int port) {
    auto server = std::make_unique<httplib::Server>();
    // Silenced and delayed requests each hold a worker, so keep plenty of them.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection: Stop never waits for an idle keep-alive connection to time out.
    server->set_keep_alive_max_count(1);
    server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HandleGet(request, response);
    });
    server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HandlePost(request, response);
    });
    // The margin above the batch limit lets a body that is slightly too large still reach the
    // collector, which then gives its own answer; httplib turns away anything beyond that.
    server->set_payload_max_length(AnalyticsCollector::MaxBatchBytes + 1024);
    int bound = port;
    if (port == 0) {
        bound = server->bind_to_any_port(_host);
    } else if (!server->bind_to_port(_host, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        Log::Error("[Content server] Cannot listen on {}:{}", _host, port);
        return false;
    }
    // Keeps the port really bound, which differs from the argument when that was 0. SetRefusing
    // later listens on this same number again.
    _port = bound;
    httplib::Server* raw = server.get();
    _server = std::move(server);
    // Tells a loop that has already failed from one that has not begun; with is_running() alone
    // the wait below would never end after a failure. It is shared so that the thread has its own
    // hold on it after this function returns.
    auto hasEnded = std::make_shared<std::atomic<bool>>(false);
    _thread = std::thread([raw, hasEnded] {
        raw->listen_after_bind();
        *hasEnded = true;
    });
    // httplib's stop() does nothing until the accept loop has begun, so a Stop right after
    // Start would leave the thread listening forever. The loop begins at once; wait for it.
    while (!raw->is_running() && !*hasEnded) {
        std::this_thread::yield();
    }
    if (*hasEnded) {
        // The thread works through the raw pointer, so it must be joined before the server is
        // destroyed.
        _thread.join();
        _server.reset();
        Log::Error("[Content server] Cannot accept connections on {}:{}", _host, bound);
        return false;
    }
    return true;
}

// Frees the held requests first and stops the server afterwards, because the join waits for the
// workers and a silenced one would otherwise never finish. Does nothing when there is no server,
// as is the case while refusing.
void ContentServer::Shutdown() {
    if (!_server) {
        return;
    }
    {
        // The flag is set under the mutex so that a silenced request cannot test it, find it false
        // and then fall asleep after the notification has gone by.
        std::lock_guard lock(_mutex);
        _isStopping = true;
        _changed.notify_all();
    }
    // Delay and Drip wait on the clock and not on _changed, so they need a wake-up of their own.
    _clock.WakeAll();
    _server->stop();
    if (_thread.joinable()) {
        _thread.join();
    }
    _server.reset();
    // Cleared only after the join, when no handler is left to read it; a later Listen needs it
    // false, or held requests would end at once.
    _isStopping = false;
}

void ContentServer::Stop() {
    std::lock_guard lifecycle(_lifecycleMutex);
    if (!_isStarted) {
        return;
    }
    // Also correct while refusing: the server still counts as started, but Shutdown finds nothing
    // to stop.
    Shutdown();
    _isStarted = false;
    _isRefusing = false;
    Log::Info("[Content server] Stopped serving {}", _root.string());
}

bool ContentServer::IsRunning() const {
    std::lock_guard lifecycle(_lifecycleMutex);
    return _isStarted;
}

// Takes no lock, so Start can call it while holding _lifecycleMutex.
std::string ContentServer::BaseUrl() const { return "http://" + _host + ":" + std::to_string(_port.load()) + "/"; }

// Returns whether the server is in the wanted state: false when it was never started or cannot
// listen again, true when nothing had to change. Rules and the request log survive the switch.
bool ContentServer::SetRefusing(bool isRefusing) {
    std::lock_guard lifecycle(_lifecycleMutex);
    if (!_isStarted || isRefusing == _isRefusing) {
        return _isStarted;
    }
    if (isRefusing) {
        // Requests held at this moment are let go as on a stop, so silenced and delayed ones
        // answer 503.
        Shutdown();
        _isRefusing = true;
        Log::Info("[Content server] Refusing connections on port {}", _port.load());
        return true;
    }
    // If the port cannot be bound again the server stays started and refusing, so the call can be
    // repeated.
    if (!Listen(_port)) {
        return false;
    }
    _isRefusing = false;
    Log::Info("[Content server] Accepting connections again on port {}", _port.load());
    return true;
}

void ContentServer::AddFault(ContentFaultRule rule) {
    std::lock_guard lock(_mutex);
    _rules.push_back(std::move(rule));
    // Silenced requests wait for this number to differ from the one they read on arrival. A
    // counter, unlike a flag, needs no reset and does not affect requests that come later.
    ++_releaseGeneration;
    _changed.notify_all();
}

void ContentServer::SetFaults(std::vector<ContentFaultRule> rules) {
    std::lock_guard lock(_mutex);
    _rules = std::move(rules);
    ++_releaseGeneration;
    _changed.notify_all();
}

void ContentServer::ClearFaults() { SetFaults({}); }

std::vector<ContentFaultRule> ContentServer::Faults() const {
    std::lock_guard lock(_mutex);
    return _rules;
}

void ContentServer::ReleaseStalled() {
    std::lock_guard lock(_mutex);
    ++_releaseGeneration;
    _changed.notify_all();
}

// Counts requests on arrival, whatever their answer, so those still held and those answered 404
// are included.
std::size_t ContentServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

std::size_t ContentServer::RequestCount(std::string_view pathPattern) const {
    if (pathPattern.starts_with('/')) {
        pathPattern.remove_prefix(1);
    }
    std::lock_guard lock(_mutex);
    return static_cast<std::size_t>(std::count_if(_requests.begin(), _requests.end(), [&](const std::string& path) {
        return ContentFaultRule::Matches(pathPattern, path);
    }));
}

std::size_t ContentServer::StalledCount() const {
    std::lock_guard lock(_mutex);
    return _stalled;
}

bool ContentServer::WaitForStalled(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    // The count is tested before any waiting, so a number already reached returns true at once.
    return _changed.wait_for(lock, timeout, [&] { return _stalled >= count; });
}

// The first match in list order wins, and each call uses up one of its turns. With Times 2, the
// first request gets a copy saying 2 and leaves 1, the second gets a copy saying 1 and removes the
// rule, and the third looks past it. Negative counts are left alone.
std::optional<ContentFaultRule> ContentServer::TakeRule(const std::string& path) {
    std::lock_guard lock(_mutex);
    for (auto it = _rules.begin(); it != _rules.end(); ++it) {
        if (!ContentFaultRule::Matches(it->PathPattern, path)) {
            continue;
        }
        // A copy, taken before the count changes: the request goes on using it without the lock,
        // while the list may be replaced or the entry erased.
        ContentFaultRule rule = *it;
        if (it->Times > 0 && --it->Times == 0) {
            _rules.erase(it);
        }
        return rule;
    }
    return std::nullopt;
}

bool ContentServer::WaitOnClock(IClock::SteadyTime until) const {
    // Loops because a wait may end before the deadline; only the clock's own time or the stop flag
    // ends it.
    while (!_isStopping && _clock.SteadyNow() < until) {
        _clock.WaitUntil(until, _isStopping);
    }
    return !_isStopping;
}

std::optional<std::filesystem::path> ContentServer::Resolve(const std::string& path) const {
    // A backslash is a separator on Windows and would slip past the split at "/" below.
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    // The "<=" gives a trailing slash one last, empty segment, so "a/" is refused just like
    // "a//b". A path that still begins with "/" fails on its first segment, which keeps an
    // absolute path from replacing the root when the two are joined below.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view segment(path.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return std::nullopt;
        }
        start = end + 1;
    }
    std::error_code ec;
    // Resolves links but accepts a path whose last parts do not exist; the regular-file test below
    // turns those away.
    const std::filesystem::path candidate = std::filesystem::weakly_canonical(_canonicalRoot / path, ec);
    if (ec) {
        return std::nullopt;
    }
    // A symbolic link inside the root must not lead out of it either.
    const auto [rootEnd, candidateEnd] =
        std::mismatch(_canonicalRoot.begin(), _canonicalRoot.end(), candidate.begin(), candidate.end());
    // The whole root must have been matched, component by component. A plain text prefix would not
    // do: with root "/srv/data", the file "/srv/data2/x" starts with the same characters but
    // differs in its second component. Folders are refused here as well.
    if (rootEnd != _canonicalRoot.end() || !std::filesystem::is_regular_file(candidate, ec)) {
        return std::nullopt;
    }
    return candidate;
}

bool ContentServer::ApplyLeadingFault(const std::string& method, const std::string& path,
                                      const std::optional<ContentFaultRule>& rule, httplib::Response& response) {
    // False means that the caller still has to answer: there was no rule, its delay has run out,
    // or it is a Truncate or Drip rule that works on the body later.
    if (rule && rule->Kind == ContentFault::Silence) {
        // The release generation is read before the request counts as stalled: whoever sees it
        // stalled and releases it must find it waiting for a newer generation, not miss it.
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(_mutex);
            generation = _releaseGeneration;
        }
        // The guard has to come before the lock. Locals are destroyed in reverse order, so the
        // lock is released first and the guard's destructor can then take the same mutex; the
        // other way round would deadlock.
        StallGuard stall(*this);
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _isStopping.load() || _releaseGeneration != generation; });
        response.status = 503;
        response.set_content("released\n", "text/plain");
        return true;
    }
    if (rule && rule->Kind == ContentFault::Delay) {
        const IClock::SteadyTime until = _clock.SteadyNow() + rule->Wait;
        StallGuard stall(*this);
        // When the deadline is reached the request leaves the stall count at the end of this block
        // and is then answered normally.
        if (!WaitOnClock(until)) {
            response.status = 503;
            response.set_content("stopping\n", "text/plain");
            return true;
        }
    }
    if (rule && rule->Kind == ContentFault::Status) {
        response.status = rule->Status;
        response.set_content(std::to_string(rule->Status) + " (fault rule " + rule->ToString() + ")\n", "text/plain");
        Log::Debug("[Content server] {} /{} -> {} by rule", method, path, rule->Status);
        return true;
    }
    return false;
}

namespace {

std::string RequestPath(const httplib::Request& request) {
    std::string path = request.path;
    if (path.starts_with('/')) {
        // Only one slash goes, so "//a" becomes "/a", which Resolve refuses for its empty first
        // segment.
        path.erase(0, 1);
    }
    return path;
}

}  // namespace

void ContentServer::SetCollector(std::filesystem::path file) {
    // The handlers read _collector without a lock, which is why it has to be in place before they
    // can run.
    _collector = std::make_unique<AnalyticsCollector>(std::move(file));
}

std::string ContentServer::CollectorUrl() const { return _collector ? BaseUrl() + CollectorPath : std::string(); }

void ContentServer::HandlePost(const httplib::Request& request, httplib::Response& response) {
    const std::string path = RequestPath(request);
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(path);
        _changed.notify_all();
    }
    // Tested before a rule is taken, so a POST to another path does not use up a turn of a counted
    // rule.
    if (!_collector || path != CollectorPath) {
        response.status = 404;
        response.set_content("not found\n", "text/plain");
        return;
    }
    const std::optional<ContentFaultRule> rule = TakeRule(path);
    // A fault that answers here does so before the collector has seen the batch, so nothing is
    // written and a repeat by the client counts as new.
    if (ApplyLeadingFault("POST", path, rule, response)) {
        return;
    }
    const AnalyticsCollector::Outcome outcome = _collector->Accept(request.body);
    response.status = outcome.status;
    if (outcome.status != 200) {
        Log::Debug("[Content server] POST /{} -> {}: {}", path, outcome.status, outcome.error);
        response.set_content(outcome.error + "\n", "text/plain");
        return;
    }
    Log::Debug("[Content server] POST /{} -> 200, {} event(s), {} seen before", path, outcome.accepted,
               outcome.duplicates);
    const std::string answer = "{\"accepted\":" + std::to_string(outcome.accepted) +
                               ",\"duplicates\":" + std::to_string(outcome.duplicates) + "}";
    if (rule && rule->Kind == ContentFault::Truncate && rule->Bytes < answer.size()) {
        // The batch is taken, but the answer breaks off: the client sends it again.
        auto body = std::make_shared<std::string>(answer);
        const std::size_t limit = rule->Bytes;
        // httplib calls the provider after this handler has returned, so the lambda shares
        // ownership of the text. With "truncate:10" and the 29-byte answer
        // {"accepted":2,"duplicates":0}, 29 bytes are announced, the first call writes 10, and the
        // next starts at offset 10 and returns false, which drops the connection.
        response.set_content_provider(body->size(), "application/json",
                                      [body, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          if (offset >= limit) {
                                              return false;
                                          }
                                          return sink.write(body->data() + offset, std::min(length, limit - offset));
                                      });
        return;
    }
    response.set_content(answer, "application/json");
}

void ContentServer::HandleGet(const httplib::Request& request, httplib::Response& response) {
    const std::string path = RequestPath(request);
    {
        // Logged before any fault is played, so a request already shows in RequestCount while it
        // is held.
        std::lock_guard lock(_mutex);
        _requests.push_back(path);
        _changed.notify_all();
    }
    // Taken before the file is looked up, so a GET for a missing file uses up a turn too, even of
    // a Truncate or Drip rule that then has no body to work on.
    const std::optional<ContentFaultRule> rule = TakeRule(path);
    if (ApplyLeadingFault("GET", path, rule, response)) {
        return;
    }
    const std::optional<std::filesystem::path> file = Resolve(path);
    if (!file) {
        response.status = 404;
        response.set_content("not found\n", "text/plain");
        Log::Debug("[Content server] GET /{} -> 404", path);
        return;
    }
    auto body = std::make_shared<std::string>();
    {
        std::ifstream in(*file, std::ios::binary);
        body->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            response.status = 500;
            response.set_content("cannot read the file\n", "text/plain");
            return;
        }
    }
    const std::string type = ContentTypeFor(*file, *body);
    Log::Debug("[Content server] GET /{} -> 200, {} bytes", path, body->size());

    // A limit at or above the file's size cuts nothing off, and the file is then sent whole.
    if (rule && rule->Kind == ContentFault::Truncate && rule->Bytes < body->size()) {
        const std::size_t limit = rule->Bytes;
        response.set_content_provider(body->size(), type,
                                      [body, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          if (offset >= limit) {
                                              // Dropping the connection short of the announced length.
                                              return false;
                                          }
                                          const std::size_t count = std::min(length, limit - offset);
                                          return sink.write(body->data() + offset, count);
                                      });
        return;
    }
    if (rule && rule->Kind == ContentFault::Drip) {
        // Parse refuses a drip of zero bytes, but a rule built in code can hold one; without this
        // minimum the transfer would make no progress.
        const std::size_t piece = std::max<std::size_t>(1, rule->Bytes);
        const std::chrono::milliseconds wait = rule->Wait;
        response.set_content_provider(
            body->size(), type, [this, body, piece, wait](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Runs on a worker thread after the handler has returned. The captured "this"
                // stays valid because Shutdown waits for the server thread before the object goes
                // away.
                if (_isStopping) {
                    return false;
                }
                const std::size_t count = std::min(length, piece);
                if (!sink.write(body->data() + offset, count)) {
                    return false;
                }
                // Waits only between pieces. A 1200-byte file with "drip:512/20" goes out as 512,
                // 512 and 176 bytes with two waits of 20 ms, and the last piece returns at once.
                if (offset + count < body->size()) {
                    const IClock::SteadyTime until = _clock.SteadyNow() + wait;
                    // The request counts as stalled only during the pause and not while a piece is
                    // being written, so StalledCount rises and falls once per gap.
                    StallGuard stall(*this);
                    return WaitOnClock(until);
                }
                return true;
            });
        return;
    }
    response.set_content(*body, type);
}

}  // namespace orvia
