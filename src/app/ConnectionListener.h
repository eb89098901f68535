#pragma once

#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace orvia {

class HttpClient;
struct HttpResponse;

// Tells whether the game can reach its network services: the device must report a network (see
// NetworkReachability) and one of two probe addresses (GameSettings' connectivity probes) must
// answer a GET within HealthCheckTimout. The answer is kept in a process-wide flag, refreshed by a
// health check on a worker every HealthCheckInterval after Init, and every change raises
// ConnectionChanged. The loading scene asks CheckConnectionAsync before it fetches anything.
//
// The flag is sticky towards true: once set it is cleared only when the device reports no
// network, or when a check fails with an error; two unanswered probes in a row leave it as it was.
// From false it turns true as soon as either probe answers.
//
// The health check runs for the life of the process and stops at the first pass that finds the
// application's current DisposeToken cancelled, which in practice is at shutdown: a reset of the
// token by the loading scene does not stop it.
//
// Static. IsConnection, CheckConnectionAsync and the event may be used from any thread; the check
// sets the flag and raises ConnectionChanged on whichever thread it runs, often a worker, so
// handlers must not touch the user interface directly (post to the main thread first). A caller
// awaiting CheckConnectionAsync on the main thread continues there.
class ConnectionListener {
public:
    // The longest a single probe may take before it counts as unanswered.
    static constexpr std::chrono::milliseconds HealthCheckTimout{1000};
    // Kept with the health check's settings; no step reads it.
    static constexpr int HealthCheckDelay = 1;
    // The pause between two passes of the health check.
    static constexpr std::chrono::seconds HealthCheckInterval{5};
    // A probe that has stopped counting still runs on, but not past this (or the DisposeToken),
    // so that a silent server cannot pile up requests pass after pass.
    static constexpr std::chrono::seconds ProbeTransferLimit{10};

    static bool IsConnection();
    // Raised with the new value whenever IsConnection changes.
    static Event<bool>& ConnectionChanged();

    // One check: the device's reachability, then the first probe, then (only if that did not
    // answer) the second. Never fails: any error makes the answer false.
    static Task<bool> CheckConnectionAsync();

    // The application's start hook, after the first scene has loaded: starts the health check on a
    // worker and returns. Nothing while one is already running.
    static void Init();
    static bool IsHealthCheckRunning();
    // Passes of the health check finished so far; a pass counts once its pause has begun.
    static std::uint64_t HealthCheckPassCount();

    // Whether `url` answers a GET with a 2xx status within `timeout` (on the injected clock). The
    // answer ends the wait at once; a late answer is ignored.
    static Task<bool> Ping(std::string url, std::chrono::milliseconds timeout);

    // The HTTP client of the probes; null makes one of its own on first use.
    static void SetHttpClient(std::shared_ptr<HttpClient> client);
    // Drops the client, ending its probes; later probes answer false without a request (until a
    // client is set again). Call at exit, before the thread pool and the clock go.
    static void Shutdown();
    // Forgets the flag, the pass count and every ConnectionChanged handler and drops the client. For tests, with
    // no health check running.
    static void Reset();

private:
    static void SetIsConnection(bool value);
    static bool IsDeviceConnected(const std::string& firstUrl, const std::string& secondUrl);
    static std::shared_ptr<HttpClient> Client();
    static Task<bool> Answered(Task<HttpResponse> download);
    static Task<> HealthCheck();

    static std::atomic<bool> _isConnection;
    static std::atomic<bool> _isHealthCheckRunning;
    static std::atomic<std::uint64_t> _healthCheckPasses;
};

}  // namespace orvia
