// How fast the durable analytics queue takes events (each one written to disk before Push
// returns), how many bytes 1000 typical events take in its file, and how fast a reopened queue
// reads back what an offline run left.

#include "platform/AnalyticsCollectorClient.h"
#include "platform/AnalyticsQueue.h"
#include "platform/AnalyticsServiceParameters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path NewFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvia-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    return pattern;
}

// A record as the main service makes one for "levelstarted".
nlohmann::ordered_json TypicalRecord() {
    const orvia::AnalyticsServiceParameters params{{"level", std::int64_t{12}},
                                                   {"levelId", std::string("colorfulcups-01")}};
    nlohmann::ordered_json record;
    record["time"] = "2027-01-02T20:22:51.029Z";
    record["service"] = "main";
    record["kind"] = "event";
    record["name"] = "levelstarted";
    record["params"] = orvia::AnalyticsCollectorClient::ToJson(params);
    return record;
}

void BM_PushToDisk(benchmark::State& state) {
    const std::filesystem::path folder = NewFolder();
    const nlohmann::ordered_json record = TypicalRecord();
    {
        // A cap the run never reaches: the figure is the write path, not the dropping.
        orvia::AnalyticsQueue queue(folder, std::size_t{1} << 40);
        for (auto _ : state) {
            benchmark::DoNotOptimize(queue.Push(record));
        }
        state.counters["bytes_per_1000_events"] = benchmark::Counter(
            static_cast<double>(std::filesystem::file_size(folder / orvia::AnalyticsQueue::QueueFileName)) * 1000.0 /
            static_cast<double>(state.iterations()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PushToDisk);

void BM_PushAndAcknowledgeInBatches(benchmark::State& state) {
    const std::filesystem::path folder = NewFolder();
    const nlohmann::ordered_json record = TypicalRecord();
    {
        orvia::AnalyticsQueue queue(folder);
        for (auto _ : state) {
            const std::uint64_t sequence = queue.Push(record);
            if (sequence % 100 == 0) {
                queue.Acknowledge(queue.Peek(100, 1 << 20).lastSequence);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PushAndAcknowledgeInBatches);

void BM_ReopenWithPending(benchmark::State& state) {
    const std::filesystem::path folder = NewFolder();
    const nlohmann::ordered_json record = TypicalRecord();
    {
        orvia::AnalyticsQueue queue(folder, std::size_t{1} << 40);
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            queue.Push(record);
        }
    }
    for (auto _ : state) {
        orvia::AnalyticsQueue queue(folder, std::size_t{1} << 40);
        benchmark::DoNotOptimize(queue.PendingCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReopenWithPending)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
