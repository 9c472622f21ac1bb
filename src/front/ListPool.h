// Memory for parse results: result lists and their item arrays, cut in order from blocks.
#pragma once

#include <cstddef>

namespace varno {

// A parse builds a tree of a hundred thousand small lists and the compiler destroys it soon
// after. Cutting them one after another from 64 KiB blocks keeps a tree together in memory,
// in the order the parser builds it and the code generator reads it; a block is used again
// once every piece cut from it has been freed. Single-threaded, like the parser.
//
// Sizes up to kMaxPooledBytes come from the blocks, larger ones from the C++ heap; PoolFree
// must be given the size PoolAllocate was. Sanitizer builds use the heap for every size, so
// that a use after free is caught.
constexpr std::size_t kMaxPooledBytes = 512;

void* PoolAllocate(std::size_t bytes);
void PoolFree(void* memory, std::size_t bytes) noexcept;

// Blocks held (in use or kept for reuse), for tests.
std::size_t PoolBlockCount();

}  // namespace varno
