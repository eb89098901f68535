// Frame times of the real game while the player works its two busiest screens: the main screen
// while the level grid is flung up and down, and the level screen while the picture is panned,
// pinched in and out, and panned zoomed in; then, back home, the level information popup while it
// slides in over the main screen and while it is open. The game runs from outside, as a player starts it,
// with an automation script and `--frame-times`: every frame is finished by the renderer before
// it counts (a GL present only queues the work; the game reads a pixel back), and the frames run
// as fast as they go (`--fast`), so a frame's time is the main thread's work plus the drawing.
// Figures per phase: the median, the 95th percentile and the longest frame, in milliseconds;
// the goal is 16.7 ms (60 fps) at the 95th percentile.
//
//   build/release/bench/screen_frames [--game PATH] [--content DIR] [--window WxH]
//                                     [--driver software|gl|all] [--cores N] [--runs N]
//
// "software" is the game headless (SDL's software renderer into an offscreen surface); "gl" is
// the game in a window of the offscreen video driver, drawn by Mesa's llvmpipe, which is held
// to N cores (default 2): LP_NUM_THREADS=N and its threads pinned to the first N processors this
// benchmark may use; the game's own threads run on the processors left over (all of them share
// the N when none are left: `taskset -c 3,4,5 screen_frames --cores 2` gives llvmpipe 3 and 4
// and the game 5). The content
// (default build/demo-content, made by scripts/run) is served by the game itself; the data
// folder is fresh and the consent taken as given. Each run plays the whole script once; the
// phases' frames of every run are pooled.

#include "GameProcess.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* ButtonPath = "Canvas/Levels/Grid/Content/LevelButton";
constexpr const char* ItemsPath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items";

// The script, and which of its lines belong to which phase.
struct Plan {
    std::string script;
    std::map<int, std::string> phaseOfLine;
    std::vector<std::string> phases;
};

class PlanWriter {
public:
    void Line(const std::string& text, const std::string& phase = {}) {
        ++_line;
        _plan.script += text + "\n";
        if (!phase.empty()) {
            _plan.phaseOfLine[_line] = phase;
            if (std::find(_plan.phases.begin(), _plan.phases.end(), phase) == _plan.phases.end()) {
                _plan.phases.push_back(phase);
            }
        }
    }
    Plan Take() { return std::move(_plan); }

private:
    Plan _plan;
    int _line = 0;
};

Plan MakePlan() {
    PlanWriter plan;
    plan.Line(std::string("wait-until ") + ButtonPath + " 60");
    plan.Line("wait 2");
    plan.Line("wait 1", "main screen at rest");
    // Flings: a quick swipe up lets the grid run on by inertia, then one down brings it back.
    for (int i = 0; i < 4; ++i) {
        plan.Line("drag 540 1750 540 1050 0.12", "main screen, grid flung");
        plan.Line("wait 0.8", "main screen, grid flung");
    }
    for (int i = 0; i < 4; ++i) {
        plan.Line("drag 540 1050 540 1750 0.12", "main screen, grid flung");
        plan.Line("wait 0.8", "main screen, grid flung");
    }
    plan.Line("wait 1.5");
    plan.Line(std::string("tap-node ") + ButtonPath);
    plan.Line(std::string("wait-until ") + ItemsPath + " 60");
    plan.Line("wait 1.5");
    for (int i = 0; i < 3; ++i) {
        plan.Line("drag 300 900 800 1000 0.8", "level, panned");
        plan.Line("drag 800 1000 300 800 0.8", "level, panned");
    }
    for (int i = 0; i < 2; ++i) {
        plan.Line("pinch 540 950 200 700 0.8", "level, pinched");
        plan.Line("pinch 540 950 700 200 0.8", "level, pinched");
    }
    plan.Line("pinch 540 950 200 800 0.8", "level, pinched");
    plan.Line("wait 0.5");
    for (int i = 0; i < 3; ++i) {
        plan.Line("drag 300 900 800 1000 0.8", "level, panned zoomed in");
        plan.Line("drag 800 1000 300 800 0.8", "level, panned zoomed in");
    }
    // Home; the level, started now, opens its information popup over the main screen.
    plan.Line("tap-node Canvas/LevelScreen/TopBar/Back");
    plan.Line(std::string("wait-until ") + ButtonPath + " 60");
    plan.Line("wait 2");
    plan.Line(std::string("tap-node ") + ButtonPath);
    plan.Line("wait-until PopupManager/LevelInfoPopup 20", "information popup, opening");
    plan.Line("wait 0.6", "information popup, opening");
    plan.Line("wait 2", "information popup, open");
    plan.Line("quit");
    return plan.Take();
}

struct Driver {
    std::string name;
    std::vector<std::string> environment;
    bool headless = true;
    int cores = 0;  // 0: not pinned
    // With cores: the processors llvmpipe's threads run on, and those of the game's own threads.
    std::vector<int> rendererProcessors;
    std::vector<int> gameProcessors;
};

// Plays the script once; the frame times by phase, appended to `times`. False when the game
// failed (its log is named).
bool RunOnce(const std::string& game, const std::string& content, const std::string& window, const Driver& driver,
             const Plan& plan, const fs::path& root, std::map<std::string, std::vector<double>>& times) {
    fs::remove_all(root);
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / "prefs.json") << R"({"int": {"IsGDPRAccepted": 1}})";
    std::ofstream(root / "frames.script") << plan.script;
    const fs::path frames = root / "frames.txt";
    std::vector<std::string> args{game,           "--window",  window, "--content-dir", content,
                                  "--data-dir",   (root / "data").string(), "--script",
                                  (root / "frames.script").string(), "--fast", "--frame-times", frames.string()};
    if (driver.headless) {
        args.push_back("--headless");
    }
    const fs::path log = root / "game.log";
    std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), driver.environment.begin(), driver.environment.end());
    const pid_t child = orvia::bench::StartGame(args, log, environment, driver.cores);
    int status = 0;
    if (driver.cores > 0) {
        status = orvia::bench::WaitPinningThreads(child, driver.rendererProcessors, driver.gameProcessors);
    } else {
        waitpid(child, &status, 0);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: the game failed (exit %d); its log is %s\n", driver.name.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1, log.c_str());
        return false;
    }
    std::ifstream in(frames);
    long long frame = 0;
    long long micros = 0;
    int line = 0;
    while (in >> frame >> micros >> line) {
        const auto phase = plan.phaseOfLine.find(line);
        if (phase != plan.phaseOfLine.end()) {
            times[phase->second].push_back(static_cast<double>(micros) / 1000.0);
        }
    }
    return true;
}

double At(const std::vector<double>& sorted, double quantile) {
    return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(quantile * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    orvia::bench::GameOptions options(argv[0], "1080x1920");
    std::string which = "all";
    int cores = 2;
    int runs = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.Take(i, argc, argv)) {
            continue;
        }
        if (arg == "--driver" && i + 1 < argc) {
            which = argv[++i];
        } else if (arg == "--cores" && i + 1 < argc) {
            cores = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--game PATH] [--content DIR] [--window WxH] [--driver software|gl|all] "
                         "[--cores N] [--runs N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!options.HasContent()) {
        return 1;
    }
    const std::string& game = options.game;
    const std::string content = fs::absolute(options.content).string();
    const std::string& window = options.window;
    std::vector<Driver> drivers;
    if (which == "software" || which == "all") {
        drivers.push_back({"software", {"SDL_VIDEODRIVER=dummy"}, true, 0, {}, {}});
    }
    if (which == "gl" || which == "all") {
        Driver gl{"gl (llvmpipe, " + std::to_string(cores) + " cores)",
                  {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=" + std::to_string(cores)},
                  false,
                  cores,
                  {},
                  {}};
        const std::vector<int> allowed = orvia::bench::AllowedProcessors();
        const std::size_t split = std::min(allowed.size(), static_cast<std::size_t>(cores));
        gl.rendererProcessors.assign(allowed.begin(), allowed.begin() + static_cast<std::ptrdiff_t>(split));
        gl.gameProcessors.assign(allowed.begin() + static_cast<std::ptrdiff_t>(split), allowed.end());
        if (gl.gameProcessors.empty()) {
            gl.gameProcessors = gl.rendererProcessors;
        }
        std::printf("gl: llvmpipe on processor%s %s, the game's own threads on %s\n", split == 1 ? "" : "s",
                    orvia::bench::ProcessorList(gl.rendererProcessors).c_str(),
                    orvia::bench::ProcessorList(gl.gameProcessors).c_str());
        drivers.push_back(std::move(gl));
    }
    if (drivers.empty()) {
        std::fprintf(stderr, "--driver takes software, gl or all\n");
        return 2;
    }
    const Plan plan = MakePlan();
    const fs::path root = fs::temp_directory_path() / ("orvia-screen-frames-bench-" + std::to_string(getpid()));
    std::printf("%s, %d run%s each; milliseconds per frame (60 fps is 16.7)\n", window.c_str(), runs,
                runs == 1 ? "" : "s");
    std::printf("%-28s %-30s %7s %8s %8s %8s\n", "driver", "phase", "frames", "median", "p95", "max");
    int failures = 0;
    for (const Driver& driver : drivers) {
        std::map<std::string, std::vector<double>> times;
        for (int run = 0; run < runs; ++run) {
            if (!RunOnce(game, content, window, driver, plan, root, times)) {
                ++failures;
                break;
            }
        }
        for (const std::string& phase : plan.phases) {
            std::vector<double>& sorted = times[phase];
            std::sort(sorted.begin(), sorted.end());
            std::printf("%-28s %-30s %7zu %8.2f %8.2f %8.2f\n", driver.name.c_str(), phase.c_str(), sorted.size(),
                        At(sorted, 0.5), At(sorted, 0.95), sorted.empty() ? 0.0 : sorted.back());
        }
        std::fflush(stdout);
    }
    if (failures == 0) {
        fs::remove_all(root);
    }
    return failures == 0 ? 0 : 1;
}
