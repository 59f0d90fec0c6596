#include "platform/automation/ArrayMemory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUORVEL_POISON(data, size) ASAN_POISON_MEMORY_REGION(data, size)
#define QUORVEL_UNPOISON(data, size) ASAN_UNPOISON_MEMORY_REGION(data, size)
#else
#define QUORVEL_POISON(data, size)
#define QUORVEL_UNPOISON(data, size)
#endif

namespace {

// Blocks from this size hold a page's text (a 2 MB page needs 3.4 MB); smaller ones cost
// little to fault in afresh. The largest kept block holds a page of some 8 MB; larger ones
// are rare enough to fault in.
constexpr std::size_t smallestKept = 1024 * 1024;
constexpr std::size_t largestKept = 16 * 1024 * 1024;
// The rules hold two page-sized arrays at a time; a few more leave room for a page that
// grew, and for a copy.
constexpr std::size_t keptCount = 4;

bool keepable(std::size_t capacity) {
    return capacity >= smallestKept && capacity <= largestKept;
}

class KeptBlocks {
  public:
    // The smallest kept block that holds `size` bytes; null data when none does.
    ArrayBlock take(std::size_t size) {
        std::lock_guard lock(mutex);
        ArrayBlock* best = nullptr;
        for (ArrayBlock& block : blocks) {
            if (block.data != nullptr && block.capacity >= size &&
                (best == nullptr || block.capacity < best->capacity)) {
                best = &block;
            }
        }
        if (best == nullptr) {
            return {};
        }
        return std::exchange(*best, ArrayBlock{});
    }

    // Keeps `block` in a free place or in place of a smaller one; gives back what it
    // does not keep.
    ArrayBlock keep(ArrayBlock block) {
        std::lock_guard lock(mutex);
        ArrayBlock* smallest = &blocks[0];
        for (ArrayBlock& kept : blocks) {
            if (kept.data == nullptr) {
                return std::exchange(kept, block);
            }
            if (kept.capacity < smallest->capacity) {
                smallest = &kept;
            }
        }
        return smallest->capacity < block.capacity ? std::exchange(*smallest, block) : block;
    }

  private:
    std::mutex mutex;
    std::array<ArrayBlock, keptCount> blocks{};
};

// Never destroyed, so that an array freed while the program ends still finds it.
KeptBlocks& keptBlocks() {
    static auto* blocks = new KeptBlocks;
    return *blocks;
}

} // namespace

ArrayBlock takeArrayBlock(std::size_t size) {
    size = std::max<std::size_t>(size, 1);
    // Rounded up, so that the block also holds the next page when that one is a little larger;
    // the pages of a fresh block that no array reaches are never touched.
    const std::size_t capacity = keepable(size) ? std::bit_ceil(size) : size;
    if (keepable(capacity)) {
        ArrayBlock kept = keptBlocks().take(size);
        if (kept.data != nullptr) {
            markArrayEnd(kept, size);
            std::memset(kept.data, 0, size);
            return kept;
        }
    }
    const ArrayBlock fresh{std::calloc(capacity, 1), capacity};
    if (fresh.data != nullptr) {
        markArrayEnd(fresh, size);
    }
    return fresh;
}

void markArrayEnd([[maybe_unused]] const ArrayBlock& block, [[maybe_unused]] std::size_t size) {
    // An empty array still has its first byte to access.
    size = std::max<std::size_t>(size, 1);
    QUORVEL_UNPOISON(block.data, size);
    QUORVEL_POISON(static_cast<char*>(block.data) + size, block.capacity - size);
}

void giveBackArrayBlock(ArrayBlock block) {
    if (block.data == nullptr) {
        return;
    }
    if (keepable(block.capacity)) {
        QUORVEL_POISON(block.data, block.capacity);
        block = keptBlocks().keep(block);
        if (block.data == nullptr) {
            return;
        }
    }
    QUORVEL_UNPOISON(block.data, block.capacity);
    std::free(block.data);
}
