#include "app/ConnectionListener.h"

#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/HttpClient.h"
#include "platform/NetworkReachability.h"
#include "tasks/Awaitables.h"
#include "tasks/CancellationSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"

#include <mutex>
#include <stop_token>
#include <utility>

namespace orvia {

std::atomic<bool> ConnectionListener::_isConnection{false};
std::atomic<bool> ConnectionListener::_isHealthCheckRunning{false};
std::atomic<std::uint64_t> ConnectionListener::_healthCheckPasses{0};

namespace {

struct ClientSlot {
    std::mutex mutex;
    std::shared_ptr<HttpClient> client;
    // After Shutdown no client is made any more: a pass still running at exit gets no answer
    // instead of starting a network thread that nobody would stop.
    bool isShutDown = false;
};

ClientSlot& TheClientSlot() {
    static ClientSlot slot;
    return slot;
}

Event<bool>& TheConnectionChanged() {
    static Event<bool> event;
    return event;
}

}  // namespace

bool ConnectionListener::IsConnection() { return _isConnection.load(); }

Event<bool>& ConnectionListener::ConnectionChanged() { return TheConnectionChanged(); }

void ConnectionListener::SetIsConnection(bool value) {
    // Both the health check and the loading scene write; the last write wins, and only a write
    // that changes the value is announced.
    if (_isConnection.exchange(value) == value) {
        return;
    }
    Log::Info("[Connection] {}", value ? "Online" : "Offline");
    TheConnectionChanged().Invoke(value);
}

bool ConnectionListener::IsDeviceConnected(const std::string& firstUrl, const std::string& secondUrl) {
    if (!GameSettings::IsDeviceNetworkCheck()) {
        return true;
    }
    // A probe served from this machine answers without any outside network, so the loopback
    // interface counts for it: a development server on 127.0.0.1 works with Wi-Fi off.
    const bool isLocalProbe = NetworkReachability::IsLoopbackHost(NetworkReachability::HostOf(firstUrl)) ||
                              NetworkReachability::IsLoopbackHost(NetworkReachability::HostOf(secondUrl));
    return NetworkReachability::IsNetworkReachable(isLocalProbe ? ReachabilityScope::IncludingLoopback
                                                                : ReachabilityScope::External);
}

Task<bool> ConnectionListener::CheckConnectionAsync() {
    try {
        const std::string firstUrl = GameSettings::FirstProbeUrl();
        const std::string secondUrl = GameSettings::SecondProbeUrl();
        if (!IsDeviceConnected(firstUrl, secondUrl)) {
            SetIsConnection(false);
            co_return false;
        }
        Task<bool> firstProbe = Ping(firstUrl, HealthCheckTimout);
        const bool isFirstAnswered = co_await firstProbe;
        if (isFirstAnswered) {
            SetIsConnection(true);
            co_return true;
        }
        Task<bool> secondProbe = Ping(secondUrl, HealthCheckTimout);
        const bool isSecondAnswered = co_await secondProbe;
        // A flag that is already set survives an unanswered pass: a slow moment of the network
        // must not send the player to the no-internet popup.
        if (IsConnection()) {
            co_return true;
        }
        SetIsConnection(isSecondAnswered);
        co_return isSecondAnswered;
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& error) {
        Log::Warning("[Connection] Check failed: {}", error.what());
    } catch (...) {
        Log::Warning("[Connection] Check failed with an unknown error");
    }
    SetIsConnection(false);
    co_return false;
}

Task<bool> ConnectionListener::Answered(Task<HttpResponse> download) {
    const HttpResponse response = co_await download;
    co_return response.IsSuccess();
}

Task<bool> ConnectionListener::Ping(std::string url, std::chrono::milliseconds timeout) {
    const std::stop_token dispose = MainThreadHelper::DisposeToken();
    CancellationSource deadline = CancellationSource::CreateLinked({dispose});
    deadline.CancelAfter(timeout);
    HttpRequest request;
    request.Url = std::move(url);
    request.ConnectTimeout = ProbeTransferLimit;
    request.TimeLimit = ProbeTransferLimit;
    // The probe only asks whether the server answers; it has no use for a large body.
    request.MaxBodyBytes = 1024 * 1024;
    // Nor for the body at all: an answer that ends with the connection is an answer.
    request.AcceptedEnd = HttpBodyEnd::KnownOrClosed;
    const std::shared_ptr<HttpClient> client = Client();
    if (!client) {
        co_return false;
    }
    Task<bool> answer = Answered(client->Send(std::move(request), dispose));
    // The answer ends the wait as soon as it comes; the deadline gives up on it, leaving the
    // transfer to run out on its own (its late answer is ignored).
    const bool isAnswered = co_await TasksUtils::WithFastCancellationSafe(answer, deadline.Token(), false);
    co_return isAnswered;
}

Task<> ConnectionListener::HealthCheck() {
    struct RunningMark {
        ~RunningMark() { _isHealthCheckRunning.store(false); }
    } mark;
    co_await SwitchToThreadPool();
    for (;;) {
        if (MainThreadHelper::DisposeToken().stop_requested()) {
            break;
        }
        Task<bool> check = CheckConnectionAsync();
        co_await check;
        // The token is looked up afresh whenever the wait ends early: a reset by the loading
        // scene installs a new one and the pause goes on to its end; a cancelled one is shutdown.
        const IClock::SteadyTime due = Time::Clock().SteadyNow() + HealthCheckInterval;
        _healthCheckPasses.fetch_add(1);
        for (;;) {
            const std::stop_token token = MainThreadHelper::DisposeToken();
            const IClock::SteadyTime now = Time::Clock().SteadyNow();
            if (token.stop_requested() || now >= due) {
                break;
            }
            try {
                co_await Delay(due - now, token, TimeKind::Wall);
            } catch (const OperationCanceledException&) {
            }
        }
    }
    Log::Info("[Connection] Health check stopped");
}

void ConnectionListener::Init() {
    bool isRunning = false;
    if (!_isHealthCheckRunning.compare_exchange_strong(isRunning, true)) {
        return;
    }
    TasksUtils::AvoidUnobserved(HealthCheck());
}

bool ConnectionListener::IsHealthCheckRunning() { return _isHealthCheckRunning.load(); }

std::uint64_t ConnectionListener::HealthCheckPassCount() { return _healthCheckPasses.load(); }

std::shared_ptr<HttpClient> ConnectionListener::Client() {
    ClientSlot& slot = TheClientSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.client && !slot.isShutDown) {
        slot.client = std::make_shared<HttpClient>();
    }
    return slot.client;
}

namespace {

void ReplaceClient(std::shared_ptr<HttpClient> client, bool isShutDown) {
    std::shared_ptr<HttpClient> previous;
    {
        ClientSlot& slot = TheClientSlot();
        std::lock_guard lock(slot.mutex);
        previous = std::exchange(slot.client, std::move(client));
        slot.isShutDown = isShutDown;
    }
    // Released outside the lock: the last reference joins the client's network thread.
}

}  // namespace

void ConnectionListener::SetHttpClient(std::shared_ptr<HttpClient> client) { ReplaceClient(std::move(client), false); }

void ConnectionListener::Shutdown() { ReplaceClient(nullptr, true); }

void ConnectionListener::Reset() {
    ReplaceClient(nullptr, false);
    _isConnection.store(false);
    _healthCheckPasses.store(0);
    TheConnectionChanged().Clear();
}

}  // namespace orvia
