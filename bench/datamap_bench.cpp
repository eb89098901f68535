// How long the catalogue takes to build from a large configuration, and how long the
// configuration takes to parse. The loading flow does both on a worker at every start, and puts
// the catalogue in place on the main thread.

#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "save/DataStorage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace orvia;

// A catalogue like a long-running game's: packs of 50 levels released a day apart, one to three
// tags per level out of a dozen (a few "rare"), and the last pack not out yet.
GameConfig MakeConfig(int levelCount) {
    static const char* const Tags[] = {"city", "nature", "animals", "sea", "space", "food",
                                       "home", "winter", "garden", "castle", "night", "rare"};
    // The fixed seed makes the tags repeat from run to run, and both benchmarks get the same
    // catalogue for the same level count.
    std::mt19937 random(42);
    GameConfig config;
    config.CategoryOrder = {"city", "nature", "animals"};
    for (const char* tag : Tags) {
        config.Banners.push_back({std::string("Banner ") + tag,
                                  std::string("banners/") + tag + ".jpg", tag, 1});
    }
    // Rounds up so that a remainder gets its own pack: 1000 levels make 20 packs, 1020 make 21,
    // the last with 20 levels.
    const int packCount = (levelCount + 49) / 50;
    for (int p = 0; p < packCount; ++p) {
        PackConfig pack;
        const int year = 2020 + p / 360;
        // The day stays within 1 to 28, so the date exists in every month, February too. Pack 45
        // gets month 2 and day 18: 2020-02-18T10:00:00.
        const int month = 1 + (p / 30) % 12;
        const int day = 1 + p % 28;
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT10:00:00", year, month, day);
        pack.Date = p + 1 == packCount ? "2099-01-01" : date;
        for (int i = 0; i < 50 && p * 50 + i < levelCount; ++i) {
            const int index = p * 50 + i;
            LevelConfig level;
            const int tagCount = 1 + static_cast<int>(random() % 3);
            for (int t = 0; t < tagCount; ++t) {
                // Drawn with replacement, so a level can carry the same tag twice.
                level.Tags.push_back(Tags[random() % std::size(Tags)]);
            }
            level.PreviewPath = "previews/level_" + std::to_string(index) + ".jpg";
            level.DataPath = "levels/level_" + std::to_string(index);
            level.Version = 1 + index % 3;
            pack.Levels.push_back(std::move(level));
        }
        config.Packs.push_back(std::move(pack));
    }
    return config;
}

// Gives a benchmark an empty data directory and a clock of its own for as long as the object
// lives. Declare it before any use of DataMap.
class BenchStorage {
public:
    BenchStorage() {
        _root = std::filesystem::temp_directory_path() / "orvia-datamap-bench";
        std::filesystem::remove_all(_root);
        DataStorage::SetDataDirectory(_root);
        Time::SetClock(&_clock);
    }
    // Time was given the address of _clock, so it has to let go of it before the member is
    // destroyed. The error code overload keeps a failed removal from throwing out of the
    // destructor.
    ~BenchStorage() {
        DataMap::Reset();
        Time::SetClock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }

private:
    std::filesystem::path _root;
    FakeClock _clock;
};

// The configuration is built outside the timed loop. Init runs repeatedly with no Reset in
// between, so passes after the first start from what the previous one left behind.
void DataMapInit(benchmark::State& state) {
    BenchStorage storage;
    const GameConfig config = MakeConfig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto error = DataMap::Init(config);
        benchmark::DoNotOptimize(error);
    }
    // Read while storage is still in scope, because its destructor resets DataMap.
    state.counters["levels"] = static_cast<double>(DataMap::GetCategory("all")->Levels().size());
    state.counters["categories"] = static_cast<double>(DataMap::Data().size());
}
BENCHMARK(DataMapInit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The build as the start makes it, on a worker with no earlier catalogue (DataMapInit lets go
// of the previous one after each build, as a reload does).
void DataMapBuild(benchmark::State& state) {
    BenchStorage storage;
    const GameConfig config = MakeConfig(static_cast<int>(state.range(0)));
    std::shared_ptr<DataMap::Catalog> catalog;
    for (auto _ : state) {
        state.PauseTiming();
        catalog.reset();
        state.ResumeTiming();
        ConfigError error;
        catalog = DataMap::Build(config, error);
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(DataMapBuild)->Arg(10000)->Iterations(30)->Unit(benchmark::kMillisecond);

// The main thread's share of the loading flow's catalogue step: the catalogue is built on a
// worker (DataMapInit's figure less this) and put in place here, as at start, where there is no
// earlier catalogue to let go of.
void DataMapInstall(benchmark::State& state) {
    BenchStorage storage;
    const GameConfig config = MakeConfig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        DataMap::Reset();
        ConfigError error;
        auto catalog = DataMap::Build(config, error);
        state.ResumeTiming();
        DataMap::Install(std::move(catalog));
    }
    state.counters["levels"] = static_cast<double>(DataMap::GetCategory("all")->Levels().size());
}
BENCHMARK(DataMapInstall)->Arg(10000)->Iterations(20)->Unit(benchmark::kMicrosecond);

void ConfigParse(benchmark::State& state) {
    // Serialized once before the loop, so only parsing is timed; the text length then turns
    // iterations into bytes per second.
    const std::string json = MakeConfig(static_cast<int>(state.range(0))).ToJson();
    for (auto _ : state) {
        ConfigError error;
        auto config = GameConfig::Parse(json, error);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(ConfigParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
