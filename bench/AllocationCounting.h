#pragma once

// Counts every allocation of the program that includes this header: the global operator new is
// replaced by one that counts and then takes the memory from malloc. Include it from exactly one
// source file of a benchmark program (each bench/*.cpp is a program of its own); read the count
// with AllocationCount() before and after the work to measure.

#include <atomic>
#include <cstdlib>
#include <new>

namespace orvia::bench {

inline std::atomic<long long>& Allocations() {
    static std::atomic<long long> count{0};
    return count;
}

inline long long AllocationCount() { return Allocations().load(std::memory_order_relaxed); }

}  // namespace orvia::bench

// The replacements pair malloc with free on purpose; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    orvia::bench::Allocations().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    orvia::bench::Allocations().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
