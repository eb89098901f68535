#pragma once

// Starting the built game as a child process, for the benchmarks that measure it from outside.

#include <sched.h>
#include <sys/types.h>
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

namespace orvia::bench {

// The processors this process may run on, lowest first.
inline std::vector<int> AllowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            processors.push_back(cpu);
        }
    }
    return processors;
}

inline cpu_set_t ProcessorSet(const std::vector<int>& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors) {
        CPU_SET(cpu, &set);
    }
    return set;
}

inline std::string ProcessorList(const std::vector<int>& processors) {
    std::string list;
    for (int cpu : processors) {
        list += (list.empty() ? "" : ",") + std::to_string(cpu);
    }
    return list;
}

// Starts `args` (args[0] is the program) with its output and errors in `log`, each of
// `environment` ("NAME=value") set, and, when `cores` > 0, pinned to the first `cores` processors
// this process may use. The child's process id, or -1 when it could not be forked.
inline pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& log,
                       const std::vector<std::string>& environment, int cores = 0) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    if (!std::freopen(log.c_str(), "w", stdout)) {
        _exit(126);
    }
    dup2(STDOUT_FILENO, STDERR_FILENO);
    for (const std::string& variable : environment) {
        const std::size_t equals = variable.find('=');
        if (equals != std::string::npos) {
            setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
        }
    }
    if (cores > 0) {
        std::vector<int> processors = AllowedProcessors();
        processors.resize(std::min<std::size_t>(processors.size(), static_cast<std::size_t>(cores)));
        const cpu_set_t pinned = ProcessorSet(processors);
        sched_setaffinity(0, sizeof(pinned), &pinned);
    }
    std::vector<char*> raw;
    for (const std::string& arg : args) {
        raw.push_back(const_cast<char*>(arg.c_str()));
    }
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
}

// Waits for the game to end while keeping Mesa's llvmpipe threads (named "llvmpipe-N") on the
// `renderer` processors and every other thread of the game (its main thread, workers, audio) on
// `others`, so that the rasterizer's processors do only the rasterizer's work, as a GPU would.
// Threads are looked at again every 50 ms, so ones started later are moved too (a thread starts
// on its creator's processors; the game is started pinned to `renderer`, so llvmpipe's threads
// are never elsewhere). Returns the status waitpid gives.
inline int WaitPinningThreads(pid_t game, const std::vector<int>& renderer, const std::vector<int>& others) {
    const cpu_set_t rendererSet = ProcessorSet(renderer);
    const cpu_set_t othersSet = ProcessorSet(others);
    const std::filesystem::path tasks = "/proc/" + std::to_string(game) + "/task";
    for (;;) {
        int status = 0;
        if (waitpid(game, &status, WNOHANG) == game) {
            return status;
        }
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::string name;
            std::ifstream(task.path() / "comm") >> name;
            const bool isRasterizer = name.rfind("llvmpipe", 0) == 0;
            const pid_t thread = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
            sched_setaffinity(thread, sizeof(cpu_set_t), isRasterizer ? &rendererSet : &othersSet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The options every such benchmark takes: the game binary (next to the bench folder unless
// given), the content folder it serves, and the window size.
struct GameOptions {
    std::string game;
    std::string content = "build/demo-content";
    std::string window;

    GameOptions(const char* argv0, std::string defaultWindow)
        : game((std::filesystem::path(argv0).parent_path().parent_path() / "orvia").string()),
          window(std::move(defaultWindow)) {}

    // Takes `--game`, `--content` or `--window` with its value at argv[i] (moving i past the
    // value); false for any other argument.
    bool Take(int& i, int argc, char** argv) {
        const std::string arg = argv[i];
        std::string* value = arg == "--game" ? &game : arg == "--content" ? &content : arg == "--window" ? &window : nullptr;
        if (!value || i + 1 >= argc) {
            return false;
        }
        *value = argv[++i];
        return true;
    }

    // Whether the content folder is there; says what to do when it is not.
    bool HasContent() const {
        if (std::filesystem::is_directory(content)) {
            return true;
        }
        std::fprintf(stderr, "no content folder %s (scripts/run builds build/demo-content)\n", content.c_str());
        return false;
    }
};

}  // namespace orvia::bench
