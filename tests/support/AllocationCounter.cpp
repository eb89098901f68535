/*
 * Replaces the program's global operator new and delete with versions built on malloc and free,
 * where each new adds one to a shared atomic counter that AllocationCount reads. Under the address
 * or thread sanitizer the replacements are compiled out, so CountsAllocations returns false and
 * the count stays at zero.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVIA_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVIA_TESTS_SANITIZED 1
#endif
#endif

namespace orvia::testing {

namespace {

// A function-local static, so allocations made before main can already use it.
std::atomic<long long>& Count() {
    static std::atomic<long long> count{0};
    return count;
}

}  // namespace

#ifdef ORVIA_TESTS_SANITIZED
bool CountsAllocations() { return false; }
#else
bool CountsAllocations() { return true; }
#endif

long long AllocationCount() { return Count().load(std::memory_order_relaxed); }

}  // namespace orvia::testing

#ifndef ORVIA_TESTS_SANITIZED

// The replacements pair malloc with free on purpose; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    orvia::testing::Count().fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so a zero size asks
    // for one byte.
    if (void* block = std::malloc(size ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    orvia::testing::Count().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif
