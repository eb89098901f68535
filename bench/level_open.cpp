// How long a cached level takes to open, tap to items active, next to decoding all its images side
// by side. The game runs headless on the demo content with a script that opens the first level of
// the grid once (its bundle is downloaded and cached then), goes back, and opens it again through
// its information popup, over and over; the game writes each open's times ("[Level open]"): from
// the tap's switch to the items being active, and the same without the loading indicator's
// fade-in, which the switch waits for before it leaves the main screen. The floor is the bare
// decode of every image of that level's cached bundle (the picture and the atlases), each on a
// thread of its own, read from memory with SDL_image. The goal is "without the fade-in" at most
// twice the floor. The content loads while the indicator fades in, so the fade hides up to its
// length of the load: when the content was ready after the tap is shown too (what an open would
// take at the least if the indicator came up at once).
//
//   build/release/bench/level_open [--game PATH] [--content DIR] [--opens N] [--window WxH]
//
// The content (default build/demo-content, made by scripts/run) is served by the game itself; the
// data folder is fresh and the consent taken as given; the house ads are left out (their server
// is unreachable), so no interstitial comes between. The frames keep to real time, as in play.

#include "GameProcess.h"

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/DecodedBundle.h"
#include "ui/LevelLoadTransition.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* ButtonPath = "Canvas/Levels/Grid/Content/LevelButton";
constexpr const char* ItemsPath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items";

std::string Script(int opens) {
    std::string script = std::string("wait-until ") + ButtonPath + " 60\nwait 1\n";
    for (int open = 0; open < opens + 1; ++open) {
        script += std::string("tap-node ") + ButtonPath + "\n";
        if (open > 0) {
            // A started level opens through its information popup.
            script += "wait-until PopupManager/LevelInfoPopup 20\nwait 1\n"
                      "tap-node PopupManager/LevelInfoPopup/Frame/Buttons/Primary\n";
        }
        script += std::string("wait-until ") + ItemsPath + " 60\nwait 2\n";
        script += "tap-node Canvas/LevelScreen/TopBar/Back\n";
        script += std::string("wait-until ") + ButtonPath + " 60\nwait 1\n";
    }
    script += "quit\n";
    return script;
}

struct Open {
    std::string level;
    double total = 0.0;
    double withoutFade = 0.0;
    double contentReady = 0.0;
};

// "[Level open] NAME: items active after T ms, F ms without the fade-in (content ready after C ms)"
std::vector<Open> ReadOpens(const fs::path& log) {
    std::vector<Open> opens;
    std::ifstream in(log);
    std::string line;
    const std::string mark = std::string(orvia::LevelLoadTransition::OpenedLine) + " ";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(mark);
        if (at == std::string::npos) {
            continue;
        }
        const std::string rest = line.substr(at + mark.size());
        const std::size_t colon = rest.find(':');
        Open open;
        open.level = rest.substr(0, colon);
        if (std::sscanf(rest.c_str() + colon, ": items active after %lf ms, %lf ms", &open.total, &open.withoutFade) ==
            2) {
            const std::size_t ready = rest.find("content ready after ");
            if (ready != std::string::npos) {
                std::sscanf(rest.c_str() + ready, "content ready after %lf ms", &open.contentReady);
            }
            opens.push_back(open);
        }
    }
    return opens;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every image of the bundle decoded at once, one thread each; milliseconds of the slowest.
double DecodeAllInParallel(const std::vector<std::vector<std::uint8_t>>& images) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (const auto& bytes : images) {
        threads.emplace_back([&bytes] {
            SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            if (SDL_Surface* surface = IMG_Load_RW(source, 1)) {
                SDL_FreeSurface(surface);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    orvia::bench::GameOptions options(argv[0], "1080x1920");
    int opens = 8;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.Take(i, argc, argv)) {
            continue;
        }
        if (arg == "--opens" && i + 1 < argc) {
            opens = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--game PATH] [--content DIR] [--opens N] [--window WxH]\n", argv[0]);
            return 2;
        }
    }
    if (!options.HasContent()) {
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / ("orvia-level-open-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / "prefs.json") << R"({"int": {"IsGDPRAccepted": 1}})";
    std::ofstream(root / "open.script") << Script(opens);
    const fs::path log = root / "game.log";

    const std::vector<std::string> args{options.game, "--headless", "--window", options.window, "--content-dir", options.content,
                                        "--data-dir",  (root / "data").string(), "--script",
                                        (root / "open.script").string(), "--setting",
                                        "ads_server_url=http://127.0.0.1:9/"};
    const pid_t child = orvia::bench::StartGame(args, log, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<Open> all = ReadOpens(log);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || static_cast<int>(all.size()) < opens + 1) {
        std::fprintf(stderr, "the game stopped after %zu of %d opens; its log is %s\n", all.size(), opens + 1,
                     log.c_str());
        return 1;
    }
    // The first open downloaded the bundle; the others had it cached.
    std::vector<double> totals;
    std::vector<double> withoutFade;
    std::vector<double> contentReady;
    for (std::size_t i = 1; i < all.size(); ++i) {
        totals.push_back(all[i].total);
        withoutFade.push_back(all[i].withoutFade);
        contentReady.push_back(all[i].contentReady);
    }

    const fs::path bundlePath = root / "data" / "Content" / (all.front().level + ".bundle");
    std::string error;
    std::unique_ptr<orvia::BundleArchive> archive = orvia::BundleArchive::Open(bundlePath, error);
    orvia::BundleDocument document;
    std::vector<std::vector<std::uint8_t>> images;
    if (!archive || !orvia::DecodedBundle::ReadDocument(*archive, document, error) ||
        !orvia::DecodedBundle::ReadImages(*archive, orvia::DecodedBundle::ImageNames(document), images, error)) {
        std::fprintf(stderr, "can't read the cached bundle %s: %s\n", bundlePath.c_str(), error.c_str());
        return 1;
    }
    std::vector<double> decodes;
    DecodeAllInParallel(images);
    for (int i = 0; i < 15; ++i) {
        decodes.push_back(DecodeAllInParallel(images));
    }
    const double floor = Median(decodes);
    const double open = Median(withoutFade);
    std::printf("level %s (%s), %d cached opens, medians:\n", all.front().level.c_str(), options.window.c_str(), opens);
    std::printf("  tap -> items active:                    %7.1f ms\n", Median(totals));
    std::printf("  the same without the fade-in:           %7.1f ms\n", open);
    std::printf("  content ready after the tap:            %7.1f ms\n", Median(contentReady));
    std::printf("  floor, its %zu images decoded in parallel: %7.1f ms\n", images.size(), floor);
    std::printf("  ratio (goal <= 2):                      %7.2f\n", floor > 0.0 ? open / floor : 0.0);
    fs::remove_all(root);
    return 0;
}
