#include "engine/core/BlockPool.h"

#include <array>
#include <atomic>
#include <mutex>

namespace orvia {

namespace {

// Size classes a quarter apart within each power of two, from 32 bytes to MaxBlockSize: a
// request wastes at most a fifth of its block.
constexpr std::size_t MinBlockSize = 32;
constexpr std::size_t ClassCount = 30;

constexpr std::size_t ClassSize(std::size_t index) {
    std::size_t base = MinBlockSize;
    while (index >= 4) {
        base *= 2;
        index -= 4;
    }
    return base + base / 4 * index;
}

static_assert(ClassSize(ClassCount - 1) >= BlockPool::MaxBlockSize);

std::size_t ClassOf(std::size_t size) {
    std::size_t index = 0;
    while (ClassSize(index) < size) {
        ++index;
    }
    return index;
}

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    std::mutex mutex;
    FreeBlock* free = nullptr;
};

std::array<SizeClass, ClassCount>& Classes() {
    // Never destroyed: blocks may still be freed by objects that outlive every other static.
    static auto* classes = new std::array<SizeClass, ClassCount>();
    return *classes;
}

std::atomic<std::size_t> g_heapBlocks{0};

// Under AddressSanitizer every block comes from the heap, so that a use after free is still
// caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool IsPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool IsPooling = false;
#else
constexpr bool IsPooling = true;
#endif
#else
constexpr bool IsPooling = true;
#endif

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (size > MaxBlockSize || !IsPooling) {
        return ::operator new(size);
    }
    const std::size_t index = ClassOf(size);
    SizeClass& sizeClass = Classes()[index];
    {
        const std::lock_guard lock(sizeClass.mutex);
        if (FreeBlock* block = sizeClass.free) {
            sizeClass.free = block->next;
            return block;
        }
    }
    g_heapBlocks.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(ClassSize(index));
}

void BlockPool::Deallocate(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    if (size > MaxBlockSize || !IsPooling) {
        ::operator delete(block);
        return;
    }
    SizeClass& sizeClass = Classes()[ClassOf(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    const std::lock_guard lock(sizeClass.mutex);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
}

std::size_t BlockPool::HeapBlocks() { return g_heapBlocks.load(std::memory_order_relaxed); }

}  // namespace orvia
