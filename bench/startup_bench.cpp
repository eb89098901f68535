// Time from process start to the first frame of "Main", headless, with the content cached, next
// to the time a bare SDL program needs for its first frame on the same machine. Each figure is
// measured from outside: this program starts the process and waits for the line that reports
// the frame, so dynamic loading and everything before main counts.
//
//   build/release/bench/startup_bench [--game PATH] [--content DIR] [--runs N]
//
// The game runs with the embedded content server on DIR (default build/demo-content, made by
// scripts/run) and a data folder of its own that a first, unmeasured run fills (catalogue,
// banners, player data); the consent is taken as given.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* BareLine = "[Bare] first frame";
constexpr const char* MainDrawnLine = "[Startup] Main drawn after";
constexpr const char* MainUncoveredLine = "[Startup] Main uncovered after";

// The bare program: a window (hidden on a headless machine) with the software renderer, one
// cleared frame presented.
int RunBare() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 244, 241, 235, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("%s\n", BareLine);
    std::fflush(stdout);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

struct Timing {
    std::optional<double> first;   // ms to the first marker
    std::optional<double> second;  // ms to the second marker, when asked for
};

// Starts `argv`, reads its output until `first` (and `second`, when given) appear, then stops it.
Timing Measure(const std::vector<std::string>& argv, const std::string& first, const std::string& second = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    Timing timing;
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!timing.first && pending.find(first) != std::string::npos) {
            timing.first = elapsed;
        }
        if (!second.empty() && !timing.second && pending.find(second) != std::string::npos) {
            timing.second = elapsed;
        }
        if (timing.first && (second.empty() || timing.second)) {
            break;
        }
    }
    kill(child, SIGTERM);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return timing;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string game = (std::filesystem::path(argv[0]).parent_path().parent_path() / "orvia").string();
    std::string content = "build/demo-content";
    int runs = 9;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bare") {
            return RunBare();
        }
        if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--game PATH] [--content DIR] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    if (!std::filesystem::is_directory(content)) {
        std::fprintf(stderr, "no content folder %s (scripts/run builds build/demo-content)\n", content.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const std::filesystem::path data = std::filesystem::temp_directory_path() / "orvia-startup-bench";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"int": {"IsGDPRAccepted": 1}})";
    const std::vector<std::string> gameArgs{game,         "--headless",  "--content-dir", content,
                                            "--data-dir", data.string(), "--frames",      "100000"};
    // Fills the cache.
    const Timing warm = Measure(gameArgs, MainUncoveredLine);
    if (!warm.first) {
        std::fprintf(stderr, "the game never reached Main (is %s built?)\n", game.c_str());
        return 1;
    }

    std::vector<double> drawn;
    std::vector<double> uncovered;
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
        const Timing timing = Measure(gameArgs, MainDrawnLine, MainUncoveredLine);
        if (timing.first && timing.second) {
            drawn.push_back(*timing.first);
            uncovered.push_back(*timing.second);
        }
        const Timing bareTiming = Measure({argv[0], "--bare"}, BareLine);
        if (bareTiming.first) {
            bare.push_back(*bareTiming.first);
        }
    }
    std::printf("runs: %zu\n", drawn.size());
    std::printf("bare SDL window, first frame:         median %7.1f ms\n", Median(bare));
    std::printf("game, first frame of Main (covered):  median %7.1f ms\n", Median(drawn));
    std::printf("game, Main uncovered (fade finished): median %7.1f ms\n", Median(uncovered));
    std::filesystem::remove_all(data);
    return 0;
}
