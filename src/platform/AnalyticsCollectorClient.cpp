/*
 * Stamps analytics records with time and origin, puts them in a disk-backed queue and posts them
 * in batches to a collector. Record feeds the queue whether or not sending has started; Start
 * launches SendLoop, a coroutine that peeks a batch, posts it and acknowledges it only after a
 * success answer, so a failed or interrupted batch stays queued. The queue pointer doubles as the
 * on/off switch: without an address it is null, and Record and Start do nothing.
 */
#include "platform/AnalyticsCollectorClient.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/HttpClient.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>
#include <variant>

namespace orvia {

namespace {

constexpr const char* LogTag = "[Analytics collector]";

// "2024-05-01T12:00:00.250Z", as the journal writes it.
std::string FormatTime(IClock::WallTime time) {
    using namespace std::chrono;
    // Floor rounds toward the past, so the time of day stays non-negative for dates before 1970
    // too; 0.2509 s prints as .250.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss clock{millis - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

// Records are already JSON text and are joined as they stand; the client id goes through the
// library to be quoted. The 64 spare bytes cover the 23 of the wrapper and a 32-character id in
// quotes (34).
std::string BatchBody(const std::string& client, const AnalyticsQueue::Batch& batch) {
    nlohmann::json id = client;
    std::string body;
    body.reserve(batch.bytes + batch.records.size() + 64);
    body += "{\"client\":";
    body += id.dump();
    body += ",\"events\":[";
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
        if (i > 0) {
            body += ',';
        }
        body += batch.records[i];
    }
    body += "]}";
    return body;
}

}  // namespace

AnalyticsCollectorClient::AnalyticsCollectorClient(std::filesystem::path dataFolder, std::string collectorUrl,
                                                   std::size_t maxQueueBytes)
    : _collectorUrl(std::move(collectorUrl)) {
    if (_collectorUrl.empty()) {
        Log::Info("{} No collector address: analytics stay in the local journal", LogTag);
        return;
    }
    _queue = std::make_shared<AnalyticsQueue>(dataFolder / QueueFolderName, maxQueueBytes);
}

AnalyticsCollectorClient::~AnalyticsCollectorClient() { Stop(); }

void AnalyticsCollectorClient::Record(std::string_view service, std::string_view kind, std::string_view name,
                                      nlohmann::ordered_json fields) {
    if (!_queue) {
        return;
    }
    nlohmann::ordered_json record;
    record["time"] = FormatTime(Time::Clock().WallNow());
    record["service"] = service;
    record["kind"] = kind;
    if (!name.empty()) {
        record["name"] = name;
    }
    // A field named like an entry above replaces its value but keeps its place.
    for (auto& [key, value] : fields.items()) {
        record[key] = std::move(value);
    }
    _queue->Push(record);
}

nlohmann::ordered_json AnalyticsCollectorClient::ToJson(const AnalyticsServiceParameters& parameters) {
    // Made an object at once, since a default value is null and an empty parameter list would then
    // give null instead of {}.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& item : parameters) {
        const auto& key = std::get<0>(item);
        std::visit([&object, &key](const auto& v) { object[key] = v; }, std::get<1>(item));
    }
    return object;
}

// A second call while sending does nothing. After Stop it begins with a new stop source, since a
// used one can't be reset.
void AnalyticsCollectorClient::Start() {
    if (!_queue || _isSending) {
        return;
    }
    _isSending = true;
    _http = std::make_shared<HttpClient>();
    _stop = std::make_unique<std::stop_source>();
    TasksUtils::AvoidUnobserved(TasksUtils::SkipCancelException(SendLoop(_queue, _http, _stop->get_token())));
}

void AnalyticsCollectorClient::Stop() {
    if (!_isSending) {
        return;
    }
    _isSending = false;
    // Comes before Shutdown, so that when the ended transfer wakes the loop, it sees the stop and
    // leaves without counting a failure.
    _stop->request_stop();
    // Ends a transfer under way; the batch stays queued.
    _http->Shutdown();
}

Task<> AnalyticsCollectorClient::SendLoop(std::shared_ptr<AnalyticsQueue> queueOwner,
                                          std::shared_ptr<HttpClient> httpOwner, std::stop_token token) {
    std::mt19937 random(std::random_device{}());
    std::chrono::milliseconds retryDelay = FirstRetryDelay;
    bool isFailing = false;
    AnalyticsQueue& queue = *queueOwner;
    HttpClient& http = *httpOwner;
    const std::string url = _collectorUrl;
    while (!token.stop_requested()) {
        co_await WaitUntil([&queue] { return queue.PendingCount() > 0; }, token);
        if (token.stop_requested()) {
            break;
        }
        const AnalyticsQueue::Batch batch = queue.Peek(BatchCount, BatchBytes);
        HttpRequest request;
        request.Url = url;
        request.PostBody = BatchBody(queue.ClientId(), batch);
        request.ConnectTimeout = std::chrono::seconds(10);
        request.TimeLimit = std::chrono::seconds(30);
        request.MaxBodyBytes = 64 * 1024;
        // The status says the batch was taken; the answer's body is not read, so one that ends
        // with the connection must not send the batch again.
        request.AcceptedEnd = HttpBodyEnd::KnownOrClosed;
        const HttpResponse response = co_await http.Send(std::move(request), token);
        // Tested before the counters are touched, as the client may be gone by now. A batch whose
        // answer comes after the stop isn't acknowledged, so the collector can receive it again
        // with the same sequence numbers.
        if (token.stop_requested()) {
            break;
        }
        if (response.IsSuccess()) {
            queue.Acknowledge(batch.lastSequence);
            ++_sentBatches;
            if (isFailing) {
                Log::Info("{} The collector takes events again", LogTag);
            }
            isFailing = false;
            retryDelay = FirstRetryDelay;
            continue;
        }
        ++_failedBatches;
        // A little jitter, so that many clients do not come back in step.
        const auto wait = retryDelay + std::chrono::milliseconds(random() % (retryDelay.count() / 4 + 1));
        // Logs the first failure in a row; later ones stay quiet until a success resets the flag.
        if (!isFailing) {
            Log::Warning("{} The collector did not take {} event(s) ({} {}); {} queued, trying again in {} ms",
                         LogTag, batch.records.size(), HttpFailureName(response.Failure), response.Status,
                         queue.PendingCount(), wait.count());
        }
        isFailing = true;
        // Doubles the delay without its jitter: 1, 2, 4, 8, 16, 32, then 60 seconds, where 64 is
        // cut to the limit. Jitter adds at most a quarter, so the first wait is 1000 to 1250 ms.
        retryDelay = std::min(retryDelay * 2, LastRetryDelay);
        co_await Delay(wait, token, TimeKind::Wall);
    }
}

}  // namespace orvia
