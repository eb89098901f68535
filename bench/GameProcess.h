#pragma once

// Starting the built game as a child process, for the benchmarks that measure it from outside.

#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orvia::bench {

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
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof(allowed), &allowed);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        }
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
