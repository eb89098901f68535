// Memory over many level open/close cycles: the game runs headless on the demo content with a
// script that opens the first level of the grid, waits until its items are active, goes back to
// the main screen and does it again. After every cycle the script writes a tree dump; the moment
// it appears, this program reads the game's resident memory (VmRSS) from outside. The figures
// are the memory after the first cycle, after the last one, the growth in between and the
// high-water mark, so a change in the allocator or in what the level screen keeps shows here.
//
//   build/release/bench/level_cycles [--game PATH] [--content DIR] [--cycles N] [--window WxH]
//
// The content is served from DIR (default build/demo-content) by the game itself; the data
// folder is fresh, the consent taken as given. The frames keep to real time (downloads and the
// waits of the script count in game time), so a cycle takes a few seconds.

#include "GameProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* ButtonPath = "Canvas/Levels/Grid/Content/LevelButton";
constexpr const char* ItemsPath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items";

double StatusMiB(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atof(line.c_str() + std::string(key).size()) / 1024.0;
        }
    }
    return 0.0;
}

std::string Script(const std::filesystem::path& marks, int cycles) {
    // Ads off: an interstitial after a level would cover the level screen's Back, and its
    // creatives would be measured with the level.
    std::string script = std::string("wait-until ") + ButtonPath + " 60\nwait 1\nconsole OnOffAd\n";
    for (int cycle = 0; cycle < cycles; ++cycle) {
        script += std::string("tap-node ") + ButtonPath + "\n";
        if (cycle > 0) {
            // A started level opens through its information popup.
            script += "wait-until PopupManager/LevelInfoPopup 20\nwait 1\n"
                      "tap-node PopupManager/LevelInfoPopup/Frame/Buttons/Primary\n";
        }
        script += std::string("wait-until ") + ItemsPath + " 60\nwait 1\n";
        script += "tap-node Canvas/LevelScreen/TopBar/Back\n";
        script += std::string("wait-until ") + ButtonPath + " 60\nwait 1\n";
        script += "dump-tree " + (marks / ("cycle-" + std::to_string(cycle) + ".txt")).string() + "\n";
    }
    script += "quit\n";
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    orvia::bench::GameOptions options(argv[0], "540x960");
    int cycles = 50;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.Take(i, argc, argv)) {
            continue;
        }
        if (arg == "--cycles" && i + 1 < argc) {
            cycles = std::max(2, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--game PATH] [--content DIR] [--cycles N] [--window WxH]\n", argv[0]);
            return 2;
        }
    }
    if (!options.HasContent()) {
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / "orvia-level-cycles-bench";
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "marks");
    std::ofstream(root / "data" / "prefs.json") << R"({"int": {"IsGDPRAccepted": 1}})";
    std::ofstream(root / "cycles.script") << Script(root / "marks", cycles);

    const std::vector<std::string> args{options.game, "--headless", "--window", options.window, "--content-dir", options.content,
                                        "--data-dir", (root / "data").string(), "--debug-console", "--script",
                                        (root / "cycles.script").string()};
    const pid_t child =
        orvia::bench::StartGame(args, root / "game.log", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    std::vector<double> rss;
    double peak = 0.0;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (static_cast<int>(rss.size()) < cycles) {
        if (waitpid(child, &status, WNOHANG) == child) {
            break;
        }
        if (fs::exists(root / "marks" / ("cycle-" + std::to_string(rss.size()) + ".txt"))) {
            rss.push_back(StatusMiB(child, "VmRSS:"));
            peak = StatusMiB(child, "VmHWM:");
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (static_cast<int>(rss.size()) < cycles) {
        std::fprintf(stderr, "the game stopped after %zu of %d cycles; its log is %s\n", rss.size(), cycles,
                     (root / "game.log").c_str());
        return 1;
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    std::printf("cycles: %d in %.1f s (%s)\n", cycles, seconds, options.window.c_str());
    std::printf("resident after cycle 1:   %7.1f MiB\n", rss.front());
    for (int at : {10, 20, 30, 40}) {
        if (at < cycles) {
            std::printf("resident after cycle %-3d  %7.1f MiB\n", at, rss[static_cast<std::size_t>(at - 1)]);
        }
    }
    std::printf("resident after cycle %-3d  %7.1f MiB\n", cycles, rss.back());
    std::printf("growth, cycle 1 to %-3d   %+7.1f MiB\n", cycles, rss.back() - rss.front());
    std::printf("high-water mark:          %7.1f MiB\n", peak);
    fs::remove_all(root);
    return 0;
}
