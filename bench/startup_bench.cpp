// Time from process start to the first frame of "Main", with the content cached, next to the time
// a bare SDL program needs for its first frame, in each video driver alike: the software driver
// (the game headless, drawing into an offscreen surface; the bare program the same) and GL (the
// game in a window of the offscreen driver, Mesa's llvmpipe; the bare program a window with the
// accelerated renderer). Each figure is measured from outside: this program starts the process
// and waits for the line that reports the frame, so dynamic loading and everything before main
// counts. Runs alternate game and bare program; the figures are medians.
//
//   build/release/bench/startup_bench [--game PATH] [--content DIR] [--runs N]
//                                     [--driver software|gl|all] [--levels N,N,...]
//                                     [--compare PATH]
//
// The game runs with the embedded content server on DIR (default build/demo-content, made by
// scripts/run) and a data folder of its own that a first, unmeasured run fills (catalogue,
// banners, player data); the consent is taken as given. `--levels` also measures catalogues of
// that many levels (default 10000; 0 leaves it at the demo's own): a copy of DIR whose catalogue
// repeats the demo's levels under new names. Several folders, comma-separated (say, the content
// with and without house ads), are measured side by side as "c1", "c2", .... Every size (and, with `--compare`, a second build of
// the game on each size) is measured in turn within each run, so they share the machine's load.
//
// "fades off" takes the loading indicator's fade-in, which the switch to "Main" waits for,
// off the drawn time. Peak memory is the process's high-water mark (VmHWM) when the figure is
// taken: for the game once "Main" is uncovered.

// The loading indicator's header leans on the node being known.
#include "engine/core/Node.h"
#include "ui/LoadingBlocker.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* BareLine = "[Bare] first frame";
constexpr const char* MainDrawnLine = "[Startup] Main drawn after";
constexpr const char* MainUncoveredLine = "[Startup] Main uncovered after";
constexpr double FadeMilliseconds = orvia::LoadingBlocker::FadeDuration * 1000.0;
constexpr int Width = 540;
constexpr int Height = 960;

// The bare program: one cleared frame presented, then it waits to be stopped (so its memory can
// be read). "software" draws into an offscreen surface as the headless game does; "gl" opens a
// window with the accelerated renderer as the windowed game does.
int RunBare(const std::string& driver) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (driver == "software") {
        surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, Width, Height,
                                  SDL_WINDOW_SHOWN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    }
    if (!renderer) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 244, 241, 235, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("%s (%s)\n", BareLine, info.name ? info.name : "?");
    std::fflush(stdout);
    for (int i = 0; i < 1000; ++i) {
        SDL_Delay(10);
    }
    SDL_DestroyRenderer(renderer);
    if (surface) {
        SDL_FreeSurface(surface);
    }
    if (window) {
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
    return 0;
}

struct Timing {
    std::optional<double> first;   // ms to the first marker
    std::optional<double> second;  // ms to the second marker, when asked for
    double peakMiB = 0.0;          // VmHWM once the last marker was seen
};

double PeakMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// Starts `argv` with `env` added, reads its output until `first` (and `second`, when given)
// appear, then stops it.
Timing Measure(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& first,
               const std::string& second = {}) {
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
        for (const std::string& entry : env) {
            putenv(const_cast<char*>(entry.c_str()));
        }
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
            timing.peakMiB = PeakMiB(child);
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

// A copy of `content` whose catalogue holds `levels` levels: the demo's levels again and again
// under new names, their previews the demo's. Beside `content` and made of hard links (the
// content server serves no symbolic links), so it costs next to no space.
std::filesystem::path MakeBigContent(const std::filesystem::path& content, int levels) {
    namespace fs = std::filesystem;
    const fs::path out = fs::absolute(content).parent_path() /
                         ("startup-bench-content-" + fs::absolute(content).filename().string() + "-" +
                          std::to_string(levels) + "-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out / "previews");
    for (const fs::directory_entry& entry : fs::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        if (name != "config.json" && name != "previews") {
            fs::copy(entry.path(), out / name, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        }
    }
    std::ifstream in(content / "config.json");
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(in);
    std::vector<nlohmann::ordered_json> originals;
    for (const auto& pack : config["Packs"]) {
        for (const auto& level : pack["Levels"]) {
            originals.push_back(level);
        }
    }
    if (originals.empty()) {
        return content;
    }
    nlohmann::ordered_json released = config["Packs"][0];
    released["Levels"] = nlohmann::ordered_json::array();
    for (int i = 0; i < levels; ++i) {
        nlohmann::ordered_json level = originals[static_cast<std::size_t>(i) % originals.size()];
        const fs::path preview = level["PreviewPath"].get<std::string>();
        const std::string name = "bench-" + std::to_string(i) + ".jpg";
        fs::create_hard_link(content / preview, out / "previews" / name);
        level["PreviewPath"] = "previews/" + name;
        released["Levels"].push_back(level);
    }
    config["Packs"] = nlohmann::ordered_json::array({released});
    std::ofstream(out / "config.json") << config.dump(1);
    return out;
}

struct Figures {
    std::vector<double> drawn, uncovered, bare, gamePeak, barePeak;
};

// One game to measure: a binary on a content folder.
struct Case {
    std::string label;
    std::string game;
    std::filesystem::path content;
    int levels = 0;
    // The content is a copy of this run's own, removed at the end.
    bool isCopy = false;
};

// Measures every case in turn within each run (each game run followed by a bare run), so that
// the cases see the same moments of a shared machine's load.
std::optional<std::vector<Figures>> MeasureDriver(const std::string& self, const std::string& driver,
                                                  const std::vector<Case>& cases, int runs) {
    std::vector<std::vector<std::string>> gameArgs;
    std::vector<std::filesystem::path> dataFolders;
    std::vector<std::string> env{"SDL_AUDIODRIVER=dummy"};
    env.push_back(driver == "software" ? "SDL_VIDEODRIVER=dummy" : "SDL_VIDEODRIVER=offscreen");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Of this run alone: another bench may be measuring at the same time.
        const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                           ("orvia-startup-bench-" + std::to_string(getpid()) + "-" + std::to_string(i));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::ofstream(data / "prefs.json") << R"({"int": {"IsGDPRAccepted": 1}})";
        std::vector<std::string> args{cases[i].game, "--content-dir", cases[i].content.string(), "--data-dir",
                                      data.string(),  "--frames",      "100000"};
        if (driver == "software") {
            args.push_back("--headless");
        }
        dataFolders.push_back(data);
        // Fills the cache.
        if (!Measure(args, env, MainUncoveredLine).first) {
            std::fprintf(stderr, "the game never reached Main (is %s built?)\n", cases[i].game.c_str());
            for (const auto& folder : dataFolders) {
                std::filesystem::remove_all(folder);
            }
            return std::nullopt;
        }
        gameArgs.push_back(std::move(args));
    }
    std::vector<Figures> figures(cases.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Timing timing = Measure(gameArgs[i], env, MainDrawnLine, MainUncoveredLine);
            if (timing.first && timing.second) {
                figures[i].drawn.push_back(*timing.first);
                figures[i].uncovered.push_back(*timing.second);
                figures[i].gamePeak.push_back(timing.peakMiB);
            }
            const Timing bare = Measure({self, "--bare", driver}, env, BareLine);
            if (bare.first) {
                figures[i].bare.push_back(*bare.first);
                figures[i].barePeak.push_back(bare.peakMiB);
            }
        }
    }
    for (const auto& data : dataFolders) {
        std::filesystem::remove_all(data);
    }
    return figures;
}

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        values.push_back(std::max(0, std::atoi(item.c_str())));
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game = (std::filesystem::path(argv[0]).parent_path().parent_path() / "orvia").string();
    std::string content = "build/demo-content";
    std::string driverChoice = "all";
    std::vector<int> levelCounts{0, 10'000};
    int runs = 9;
    // A second build of the game (an earlier one) measured in the same runs.
    std::string compare;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bare" && i + 1 < argc) {
            return RunBare(argv[i + 1]);
        }
        if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--driver" && i + 1 < argc) {
            driverChoice = argv[++i];
        } else if (arg == "--compare" && i + 1 < argc) {
            compare = argv[++i];
        } else if (arg == "--levels" && i + 1 < argc) {
            levelCounts = ParseList(argv[++i]);
            levelCounts.insert(levelCounts.begin(), 0);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--game PATH] [--content DIR] [--runs N] [--driver software|gl|all] "
                         "[--levels N,...] [--compare PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    // Several content folders (comma-separated) are measured side by side, each at every size.
    std::vector<std::string> contents;
    {
        std::stringstream list(content);
        std::string item;
        while (std::getline(list, item, ',')) {
            if (!std::filesystem::is_directory(item)) {
                std::fprintf(stderr, "no content folder %s (scripts/run builds build/demo-content)\n", item.c_str());
                return 1;
            }
            contents.push_back(item);
        }
    }
    std::sort(levelCounts.begin(), levelCounts.end());
    levelCounts.erase(std::unique(levelCounts.begin(), levelCounts.end()), levelCounts.end());
    std::vector<std::string> drivers;
    if (driverChoice == "all" || driverChoice == "software") {
        drivers.push_back("software");
    }
    if (driverChoice == "all" || driverChoice == "gl") {
        drivers.push_back("gl");
    }

    std::vector<Case> cases;
    for (std::size_t c = 0; c < contents.size(); ++c) {
        for (const int levels : levelCounts) {
            const std::filesystem::path folder =
                levels > 0 ? MakeBigContent(contents[c], levels) : std::filesystem::path(contents[c]);
            std::string size = levels > 0 ? std::to_string(levels) : "demo";
            if (contents.size() > 1) {
                size = "c" + std::to_string(c + 1) + " " + size;
            }
            const bool isCopy = folder != std::filesystem::path(contents[c]);
            cases.push_back({compare.empty() ? size : "now " + size, game, folder, levels, isCopy});
            if (!compare.empty()) {
                cases.push_back({"then " + size, compare, folder, levels, false});
            }
        }
    }
    std::printf("%-9s %-10s %5s | %9s %9s %9s %9s | %8s %9s | %8s %8s\n", "driver", "levels", "runs", "bare ms",
                "drawn ms", "fades off", "uncover", "ratio", "(covered)", "peak MiB", "bare MiB");
    int status = 0;
    for (const std::string& driver : drivers) {
        const std::optional<std::vector<Figures>> figures = MeasureDriver(argv[0], driver, cases, runs);
        if (!figures) {
            status = 1;
            break;
        }
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Figures& f = (*figures)[i];
            const double bare = Median(f.bare);
            const double drawn = Median(f.drawn);
            const double fadesOff = drawn - FadeMilliseconds;
            std::printf("%-9s %-10s %5zu | %9.1f %9.1f %9.1f %9.1f | %7.1fx %8.1fx | %8.1f %8.1f\n", driver.c_str(),
                        cases[i].label.c_str(), f.drawn.size(), bare, drawn, fadesOff, Median(f.uncovered),
                        bare > 0 ? fadesOff / bare : 0.0, bare > 0 ? drawn / bare : 0.0, Median(f.gamePeak),
                        Median(f.barePeak));
        }
        std::fflush(stdout);
    }
    for (const Case& c : cases) {
        if (c.isCopy) {
            std::error_code ignored;
            std::filesystem::remove_all(c.content, ignored);
        }
    }
    return status;
}
