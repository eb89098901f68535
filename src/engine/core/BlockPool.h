#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace orvia {

// Recycled memory for the small objects that come and go by the hundred while the player
// scrolls: coroutine frames, task states, queued file jobs, textures and sprites of previews.
// A freed block goes to a free list of its size class and the next request of that class takes
// it back, so after the first few screens such work no longer reaches the heap. Blocks are never
// given back to the system: the lists hold what the busiest moment needed. Requests larger than
// MaxBlockSize go to the heap as usual.
//
// Callable from any thread: a block may be freed on another thread than the one that took it
// (a coroutine that finishes on a worker).
class BlockPool {
public:
    static constexpr std::size_t MaxBlockSize = 4096;

    static void* Allocate(std::size_t size);
    // `size` is what was asked of Allocate for this block.
    static void Deallocate(void* block, std::size_t size) noexcept;

    // Blocks taken from the heap so far, over every size class (for benchmarks and tests).
    static std::size_t HeapBlocks();
};

// A standard allocator over BlockPool, for std::allocate_shared and containers of small nodes.
template <typename T>
class BlockPoolAllocator {
public:
    using value_type = T;

    BlockPoolAllocator() noexcept = default;
    template <typename U>
    BlockPoolAllocator(const BlockPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pooled blocks have the heap's alignment"); return static_cast<T*>(BlockPool::Allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { BlockPool::Deallocate(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BlockPoolAllocator<U>&) const noexcept {
        return true;
    }
};

// Text in pooled blocks, for the paths and names that queued work carries along (a level's files,
// made for every level a list shows): a std::string would take them from the heap each time.
using PooledString = std::basic_string<char, std::char_traits<char>, BlockPoolAllocator<char>>;

// std::make_shared with its control block and object in one pooled block.
template <typename T, typename... Args>
std::shared_ptr<T> MakePooledShared(Args&&... args) {
    return std::allocate_shared<T>(BlockPoolAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace orvia
