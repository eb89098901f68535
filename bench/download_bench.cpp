// How fast a 50 MB level bundle comes down from the content server on loopback: the game's HTTP
// client into a file and into memory, the whole cache transfer (temporary file, rename, the retry
// loop around it), and the curl command-line tool on the same server for comparison. The
// client should reach at least nine tenths of curl's throughput; both pay the same server.

#include "content/WebSpacesService.h"
#include "engine/core/Log.h"
#include "platform/HttpClient.h"
#include "save/DataStorage.h"
#include "serve/ContentServer.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <unistd.h>
#include <string>

namespace {

using namespace orvia;

constexpr std::size_t BundleBytes = 50u * 1024 * 1024;

// The server and its bundle, made once for every benchmark of the run.
class BenchServer {
public:
    BenchServer() {
        _folder = std::filesystem::temp_directory_path() / ("orvia-download-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder / "root/Android/bench");
        std::filesystem::create_directories(_folder / "out");
        std::ofstream out(_folder / "root/Android/bench/bundle", std::ios::binary);
        std::mt19937_64 random(7);
        std::string chunk(1024 * 1024, '\0');
        for (std::size_t written = 0; written < BundleBytes; written += chunk.size()) {
            for (std::size_t i = 0; i < chunk.size(); i += 8) {
                const std::uint64_t value = random();
                std::memcpy(chunk.data() + i, &value, 8);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        out.close();
        _server = std::make_unique<ContentServer>(_folder / "root");
        _server->Start(0);
        DataStorage::SetDataDirectory(_folder / "data");
        WebSpacesService::SetHostEndpoint(_server->BaseUrl());
    }

    ~BenchServer() {
        _server->Stop();
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

    std::string Url() const { return _server->BaseUrl() + "Android/bench/bundle"; }
    std::filesystem::path Output() const { return _folder / "out/bundle"; }

private:
    std::filesystem::path _folder;
    std::unique_ptr<ContentServer> _server;
};

BenchServer& Server() {
    static BenchServer server;
    return server;
}

// Blocks the benchmark's thread (not the game's main thread) until the task has finished.
template <typename T>
void Wait(const Task<T>& task) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    task.OnCompleted([&done] { done.set_value(); });
    finished.wait();
}

void BM_HttpClientToFile(benchmark::State& state) {
    BenchServer& server = Server();
    RealClock clock;
    HttpClient client(&clock);
    for (auto _ : state) {
        HttpRequest request;
        request.Url = server.Url();
        request.TargetFile = server.Output();
        request.IdleTimeout = std::chrono::milliseconds(7000);
        const Task<HttpResponse> task = client.Send(std::move(request));
        Wait(task);
        if (!task.Result().IsSuccess() || task.Result().BytesReceived != BundleBytes) {
            state.SkipWithError(task.Result().Message.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BundleBytes));
}

void BM_HttpClientToMemory(benchmark::State& state) {
    BenchServer& server = Server();
    RealClock clock;
    HttpClient client(&clock);
    for (auto _ : state) {
        HttpRequest request;
        request.Url = server.Url();
        request.IdleTimeout = std::chrono::milliseconds(7000);
        const Task<HttpResponse> task = client.Send(std::move(request));
        Wait(task);
        if (task.Result().Body.size() != BundleBytes) {
            state.SkipWithError(task.Result().Message.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BundleBytes));
}

// The whole path a level bundle takes: the old cache file deleted, the download streamed into a
// temporary file beside the target, the rename, the retry loop and the result classes.
void BM_WebSpacesTransferBundle(benchmark::State& state) {
    Server();
    WebSpacesService service;
    const std::filesystem::path target = DataStorage::LevelContentPath("bench");
    for (auto _ : state) {
        const Task<LoadResult> task = service.TransferBundle("Android/bench/bundle", target, nullptr, {});
        Wait(task);
        if (task.Result() != LoadResult::Success) {
            state.SkipWithError(std::string(LoadResultName(task.Result())).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BundleBytes));
}

// The curl tool, process start included (a few milliseconds against a transfer many times that).
void BM_CurlTool(benchmark::State& state) {
    BenchServer& server = Server();
    const std::string command = "curl -s -S -f -o '" + server.Output().string() + "' '" + server.Url() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed (is it installed?)");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BundleBytes));
}

// Interleaved so that neither side profits from a warmer system.
BENCHMARK(BM_CurlTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpClientToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpClientToMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WebSpacesTransferBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlTool)->Name("BM_CurlTool/again")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // The server writes a line per request; the figures are what matters here.
    orvia::Log::Logger()->set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
