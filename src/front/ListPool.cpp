// The block pool of parse results: bump allocation in 64 KiB blocks, each block counting its
// live pieces and going back to a stack of free blocks when the count drops to zero.
#include "front/ListPool.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VARNO_HEAP_LISTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNO_HEAP_LISTS 1
#endif
#endif

namespace varno {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
constexpr std::size_t kGrain = 16;
// Free blocks kept for the next parse (16 MiB); more go back to the C++ heap.
constexpr std::size_t kKeptBlocks = 256;

// The head of every block, on the block's 64 KiB boundary, so that a piece finds its block by
// clearing the low bits of its address.
struct alignas(kGrain) TBlock {
    std::uint32_t live = 0;
    TBlock* nextFree = nullptr;
};
static_assert(sizeof(TBlock) == kGrain);

[[maybe_unused]] TBlock* g_current = nullptr;
[[maybe_unused]] std::byte* g_next = nullptr;
[[maybe_unused]] std::byte* g_end = nullptr;
[[maybe_unused]] TBlock* g_freeBlocks = nullptr;
std::size_t g_freeCount = 0;
std::size_t g_blockCount = 0;

[[maybe_unused]] std::byte* firstPiece(TBlock* block) { return reinterpret_cast<std::byte*>(block) + sizeof(TBlock); }

[[maybe_unused]] void recycle(TBlock* block) {
    if (g_freeCount < kKeptBlocks) {
        block->nextFree = g_freeBlocks;
        g_freeBlocks = block;
        ++g_freeCount;
        return;
    }
    block->~TBlock();
    ::operator delete(static_cast<void*>(block), std::align_val_t(kBlockBytes));
    --g_blockCount;
}

// Makes a fresh or free block the current one; the old one is recycled if nothing in it lives.
[[maybe_unused]] void nextBlock() {
    TBlock* block = g_freeBlocks;
    if (block != nullptr) {
        g_freeBlocks = block->nextFree;
        --g_freeCount;
        block->live = 0;
        block->nextFree = nullptr;
    } else {
        block = new (::operator new(kBlockBytes, std::align_val_t(kBlockBytes))) TBlock();
        ++g_blockCount;
    }
    TBlock* old = g_current;
    g_current = block;
    g_next = firstPiece(block);
    g_end = reinterpret_cast<std::byte*>(block) + kBlockBytes;
    if (old != nullptr && old->live == 0) recycle(old);
}

}  // namespace

void* PoolAllocate(std::size_t bytes) {
#ifndef VARNO_HEAP_LISTS
    if (bytes <= kMaxPooledBytes) {
        bytes = (bytes + kGrain - 1) & ~(kGrain - 1);
        if (static_cast<std::size_t>(g_end - g_next) < bytes) nextBlock();
        void* memory = g_next;
        g_next += bytes;
        ++g_current->live;
        return memory;
    }
#endif
    return ::operator new(bytes);
}

void PoolFree(void* memory, std::size_t bytes) noexcept {
#ifndef VARNO_HEAP_LISTS
    if (bytes <= kMaxPooledBytes) {
        auto* block = reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kBlockBytes - 1));
        // The piece cut last (a failed attempt's list) is cut again next.
        const std::size_t rounded = (bytes + kGrain - 1) & ~(kGrain - 1);
        if (static_cast<std::byte*>(memory) + rounded == g_next) g_next = static_cast<std::byte*>(memory);
        if (--block->live != 0) return;
        if (block == g_current) {
            g_next = firstPiece(block);  // empty again: cut from its start
        } else {
            recycle(block);
        }
        return;
    }
#else
    (void)bytes;
#endif
    ::operator delete(memory);
}

std::size_t PoolBlockCount() { return g_blockCount; }

}  // namespace varno
