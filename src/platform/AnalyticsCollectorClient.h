#pragma once

#include "platform/AnalyticsQueue.h"
#include "platform/AnalyticsServiceParameters.h"
#include "tasks/Task.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvia {

class HttpClient;

// The desktop analytics services' way out: every record the services make (an event, a session
// change, a screen, an attribution connect) goes into a durable queue in the data folder
// (AnalyticsQueue) and from there, in order and in batches, by HTTP POST to the collector:
//
//   POST <collector address>
//   {"client":"<installation id>","events":[{"seq":1,"time":"...","service":"session",
//     "kind":"event","name":"levelstarted","params":{"level":3}}, ...]}
//
// A 2xx answer acknowledges the whole batch; anything else (no answer, a 500, a refused
// connection) keeps it queued and tries again after a pause that doubles from 1 s up to a minute,
// so an offline game keeps its events until it is back online. Without a collector address the
// client keeps nothing (the local journal is all there is).
//
// Made once by the composition root and shared by the four desktop services; records are made on
// the main thread, where the sending coroutine also runs.
class AnalyticsCollectorClient {
public:
    static constexpr const char* QueueFolderName = "AnalyticsQueue";
    static constexpr std::size_t BatchCount = 100;
    static constexpr std::size_t BatchBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds FirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds LastRetryDelay{60000};

    // `collectorUrl` empty: nothing is queued or sent.
    AnalyticsCollectorClient(std::filesystem::path dataFolder, std::string collectorUrl,
                             std::size_t maxQueueBytes = AnalyticsQueue::DefaultMaxBytes);
    ~AnalyticsCollectorClient();
    AnalyticsCollectorClient(const AnalyticsCollectorClient&) = delete;
    AnalyticsCollectorClient& operator=(const AnalyticsCollectorClient&) = delete;

    // Queues one record of `service`: `kind` and `name` (may be empty) with `fields` merged in.
    void Record(std::string_view service, std::string_view kind, std::string_view name,
                nlohmann::ordered_json fields = nlohmann::ordered_json::object());

    // The parameters as one JSON object, in their order, each value of its own JSON type.
    static nlohmann::ordered_json ToJson(const AnalyticsServiceParameters& parameters);

    // Starts sending what is queued (main thread, once the frame loop runs).
    void Start();
    // Stops the sending; what is queued stays on disk for the next run.
    void Stop();

    bool IsCollecting() const { return _queue != nullptr; }
    const std::string& CollectorUrl() const { return _collectorUrl; }
    // Null when not collecting.
    AnalyticsQueue* Queue() const { return _queue.get(); }
    std::uint64_t SentBatches() const { return _sentBatches; }
    std::uint64_t FailedBatches() const { return _failedBatches; }

private:
    Task<> SendLoop(std::shared_ptr<AnalyticsQueue> queue, std::shared_ptr<HttpClient> http, std::stop_token token);

    const std::string _collectorUrl;
    // Shared with the sending coroutine, which may still be waking up to its cancellation after
    // the client has gone.
    std::shared_ptr<AnalyticsQueue> _queue;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<std::stop_source> _stop;
    std::uint64_t _sentBatches = 0;
    std::uint64_t _failedBatches = 0;
    bool _isSending = false;
};

}  // namespace orvia
