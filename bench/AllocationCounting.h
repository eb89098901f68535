#pragma once

// Counts every allocation of the program that includes this header: the global operator new is
// replaced by one that counts and then takes the memory from malloc. Include it from exactly one
// source file of a benchmark program (each bench/*.cpp is a program of its own); read the count
// with AllocationCount() before and after the work to measure.
//
// To find where the allocations come from, run the benchmark with ORVIA_ALLOCATION_TRACE set
// (to the number of call stacks to print, 20 if it is not a number) and wrap the work to look at
// in an AllocationTrace: every allocation made while one is alive records its call stack, and
// the program prints the stacks that allocated most, with their counts, when it ends. A debug
// build gives the readable stacks (addr2line turns the addresses into functions and lines).

#include <atomic>
#include <cstdlib>
#include <new>

#if __has_include(<execinfo.h>) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <map>
#include <string>
#include <utility>
#include <vector>
#define ORVIA_ALLOCATION_TRACE_AVAILABLE 1
#endif

namespace orvia::bench {

inline std::atomic<long long>& Allocations() {
    static std::atomic<long long> count{0};
    return count;
}

inline long long AllocationCount() { return Allocations().load(std::memory_order_relaxed); }

#ifdef ORVIA_ALLOCATION_TRACE_AVAILABLE

// The recorded call stacks: a fixed table, so that recording never allocates itself.
class AllocationStacks {
public:
    static constexpr int Depth = 28;
    static constexpr int Capacity = 4096;

    static AllocationStacks& Instance() {
        static AllocationStacks stacks;
        return stacks;
    }

    // Whether ORVIA_ALLOCATION_TRACE asks for stacks, and how many to print.
    int Requested() const { return _requested; }
    std::atomic<int>& Active() { return _active; }

    void Record() {
        thread_local bool inside = false;
        if (inside) {
            return;
        }
        inside = true;
        void* frames[Depth];
        // The first two frames are Record and operator new.
        const int count = backtrace(frames, Depth);
        std::uint64_t hash = 1469598103934665603ull;
        for (int i = 2; i < count; ++i) {
            hash = (hash ^ reinterpret_cast<std::uintptr_t>(frames[i])) * 1099511628211ull;
        }
        {
            const std::lock_guard lock(_mutex);
            for (int probe = 0; probe < Capacity; ++probe) {
                Entry& entry = _entries[(hash + static_cast<std::uint64_t>(probe)) % Capacity];
                if (entry.hits == 0) {
                    entry.hash = hash;
                    entry.depth = count - 2;
                    std::copy(frames + 2, frames + count, entry.frames.begin());
                }
                if (entry.hash == hash) {
                    ++entry.hits;
                    break;
                }
            }
        }
        inside = false;
    }

    ~AllocationStacks() {
        if (_requested <= 0) {
            return;
        }
        _requested = -_requested;
        std::array<Entry*, Capacity> sorted{};
        int used = 0;
        long long total = 0;
        for (Entry& entry : _entries) {
            if (entry.hits > 0) {
                sorted[static_cast<std::size_t>(used++)] = &entry;
                total += entry.hits;
            }
        }
        std::sort(sorted.begin(), sorted.begin() + used, [](const Entry* a, const Entry* b) { return a->hits > b->hits; });
        std::fprintf(stderr, "\n%lld traced allocations from %d call stacks\n", total, used);
        const int shown = std::min(used, -_requested);
        // One addr2line per library for every address shown: asking per address takes minutes.
        std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byFile;
        std::map<void*, std::string> names;
        for (int i = 0; i < shown; ++i) {
            const Entry& entry = *sorted[static_cast<std::size_t>(i)];
            for (int f = 0; f < entry.depth; ++f) {
                void* address = entry.frames[static_cast<std::size_t>(f)];
                Dl_info info{};
                if (names.count(address) || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
                    continue;
                }
                names[address] = info.dli_fname;
                // A return address points past its call; one byte back is the call's own line.
                byFile[info.dli_fname].emplace_back(
                    address, reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1);
            }
        }
        for (const auto& [file, addresses] : byFile) {
            char list[] = "/tmp/orvia-addresses-XXXXXX";
            const int descriptor = mkstemp(list);
            if (FILE* out = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr) {
                for (const auto& [address, offset] : addresses) {
                    std::fprintf(out, "0x%llx\n", static_cast<unsigned long long>(offset));
                }
                std::fclose(out);
            }
            const std::string command = "addr2line -C -f -s -e '" + file + "' < " + std::string(list);
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char function[4096];
                char line[1024];
                for (const auto& [address, offset] : addresses) {
                    if (!std::fgets(function, sizeof function, pipe) || !std::fgets(line, sizeof line, pipe)) {
                        break;
                    }
                    std::string text = std::string(function) + "  " + line;
                    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
                    names[address] = text;
                }
                pclose(pipe);
            }
            std::remove(list);
        }
        for (int i = 0; i < shown; ++i) {
            const Entry& entry = *sorted[static_cast<std::size_t>(i)];
            std::fprintf(stderr, "\n#%d: %lld allocations\n", i + 1, entry.hits);
            for (int f = 0; f < entry.depth; ++f) {
                void* address = entry.frames[static_cast<std::size_t>(f)];
                const auto found = names.find(address);
                std::fprintf(stderr, "    %s\n", found == names.end() ? "?" : found->second.c_str());
            }
        }
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        long long hits = 0;
        int depth = 0;
        std::array<void*, Depth> frames{};
    };

    AllocationStacks() {
        if (const char* value = std::getenv("ORVIA_ALLOCATION_TRACE")) {
            const int stacks = std::atoi(value);
            _requested = stacks > 0 ? stacks : 20;
        }
    }

    int _requested = 0;
    std::atomic<int> _active{0};
    std::mutex _mutex;
    std::array<Entry, Capacity> _entries{};
};

// Records the call stack of every allocation (on any thread) while it lives, when the
// environment asks for it.
class AllocationTrace {
public:
    AllocationTrace() : _on(AllocationStacks::Instance().Requested() > 0) {
        if (_on) {
            AllocationStacks::Instance().Active().fetch_add(1);
        }
    }
    ~AllocationTrace() {
        if (_on) {
            AllocationStacks::Instance().Active().fetch_sub(1);
        }
    }
    AllocationTrace(const AllocationTrace&) = delete;
    AllocationTrace& operator=(const AllocationTrace&) = delete;

private:
    bool _on;
};

inline void CountAllocation() {
    Allocations().fetch_add(1, std::memory_order_relaxed);
    static AllocationStacks& stacks = AllocationStacks::Instance();
    if (stacks.Active().load(std::memory_order_relaxed) > 0) {
        stacks.Record();
    }
}

#else

class AllocationTrace {};

inline void CountAllocation() { Allocations().fetch_add(1, std::memory_order_relaxed); }

#endif

}  // namespace orvia::bench

// The replacements pair malloc with free on purpose; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    orvia::bench::CountAllocation();
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    orvia::bench::CountAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
