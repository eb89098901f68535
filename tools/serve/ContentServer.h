#pragma once

#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orvia {

class AnalyticsCollector;

// What a fault rule does to the requests it matches.
enum class ContentFault {
    Silence,   // accept the request and never answer (until released or stopped)
    Delay,     // wait `Wait`, then answer normally
    Status,    // answer with `Status` (404, 500, ...) and a short text body
    Truncate,  // announce the full length, send `Bytes` bytes of the body, then drop the connection
    Drip,      // send the body `Bytes` at a time with `Wait` between the pieces
};

// One fault: which paths it applies to, what it does, and how many requests it may serve.
struct ContentFaultRule {
    ContentFault Kind = ContentFault::Status;
    // Matched against the request path without its leading "/": "*" matches any run of
    // characters including "/", "?" any one character ("Android/*", "*.bundle", "config.json").
    std::string PathPattern = "*";
    int Status = 404;
    std::chrono::milliseconds Wait{0};
    std::size_t Bytes = 0;
    // How many requests the rule affects before it lapses; -1 = every request.
    int Times = -1;

    // The command-line form: KIND[:ARGS][@PATTERN][#TIMES], where KIND is "silence",
    // "delay:MS", a status code ("404", "500"), "truncate:BYTES" or "drip:BYTES/MS"; the pattern
    // defaults to "*". Examples: "500@config.json#2", "delay:1500@Android/*", "drip:512/20".
    static std::optional<ContentFaultRule> Parse(std::string_view text, std::string& error);
    std::string ToString() const;

    static bool Matches(std::string_view pattern, std::string_view path);
};

// A static HTTP server for a content folder: answers GET (and HEAD) of any file below its root
// with the file's bytes, refuses paths that would escape the root, and can misbehave on purpose
// — refuse connections, hang, delay, answer 404/500, cut a body short, or drip it slowly — so
// tests and trials can exercise the game's download client. Faults can change while it runs.
// Owned by whoever starts it (the "serve" command, a test, later the game's --content-dir);
// every method may be called from any thread. Requests are served on the server's own threads.
// Waits of Delay and Drip run on the injected clock, so a test with a FakeClock decides when
// they end.
class ContentServer {
public:
    explicit ContentServer(std::filesystem::path root);
    ContentServer(std::filesystem::path root, const IClock& clock);
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;
    ~ContentServer();

    // Starts listening; port 0 picks a free port (see Port()). Returns false, with the reason
    // logged, when the root is not a folder or the port cannot be bound.
    bool Start(int port = 0, const std::string& host = "127.0.0.1");
    // Stops listening, releases stalled requests and waits for the server threads to finish.
    void Stop();
    bool IsRunning() const;

    int Port() const { return _port.load(); }
    const std::string& Host() const { return _host; }
    // "http://HOST:PORT/", the base address a client puts in front of content paths.
    std::string BaseUrl() const;
    const std::filesystem::path& Root() const { return _root; }

    // While refusing, the listening socket is closed, so connections are refused outright;
    // turning it off listens again on the same port.
    bool SetRefusing(bool isRefusing);
    bool IsRefusing() const { return _isRefusing.load(); }

    // The first matching rule applies to a request. Changing the rules releases silenced requests.
    void AddFault(ContentFaultRule rule);
    void SetFaults(std::vector<ContentFaultRule> rules);
    void ClearFaults();
    std::vector<ContentFaultRule> Faults() const;
    // Lets every silenced request go (each then answers 503).
    void ReleaseStalled();

    // Takes the game's analytics batches at POST /collect (AnalyticsCollector) and appends them to
    // `file`; the fault rules apply to it as to any path ("500@collect", "silence@collect").
    // Call before Start.
    void SetCollector(std::filesystem::path file);
    // "http://HOST:PORT/collect", or nothing without a collector.
    std::string CollectorUrl() const;
    AnalyticsCollector* Collector() const { return _collector.get(); }
    static constexpr const char* CollectorPath = "collect";

    // Requests received so far, all of them or those whose path matches a pattern.
    std::size_t RequestCount() const;
    std::size_t RequestCount(std::string_view pathPattern) const;
    // Requests now held by a Silence, Delay or Drip rule.
    std::size_t StalledCount() const;
    // Blocks until at least `count` requests are stalled, or `timeout` has passed (a guard
    // against a broken test, not a way to wait for time to pass). True when the count was reached.
    bool WaitForStalled(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    class StallGuard;

    bool Listen(int port);
    void Shutdown();
    void HandleGet(const httplib::Request& request, httplib::Response& response);
    void HandlePost(const httplib::Request& request, httplib::Response& response);
    // Counts the request and plays the rule's silence, delay or status; true when that answered it.
    bool ApplyLeadingFault(const std::string& method, const std::string& path,
                           const std::optional<ContentFaultRule>& rule, httplib::Response& response);
    std::optional<ContentFaultRule> TakeRule(const std::string& path);
    // Waits until the clock reaches `until`; false when the server stops first. The deadline is
    // taken before the request counts as stalled, so a test that moves the clock as soon as it
    // sees the stall never pushes the deadline along with it.
    bool WaitOnClock(IClock::SteadyTime until) const;
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;

    std::filesystem::path _root;
    std::filesystem::path _canonicalRoot;
    std::unique_ptr<RealClock> _ownClock;
    const IClock& _clock;
    std::string _host = "127.0.0.1";
    std::atomic<int> _port{0};
    std::atomic<bool> _isRefusing{false};
    std::atomic<bool> _isStopping{false};
    bool _isStarted = false;

    std::unique_ptr<AnalyticsCollector> _collector;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    mutable std::mutex _lifecycleMutex;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<ContentFaultRule> _rules;
    std::vector<std::string> _requests;
    std::size_t _stalled = 0;
    std::uint64_t _releaseGeneration = 0;
};

}  // namespace orvia
