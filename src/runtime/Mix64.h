// Mix64: spreads a 64-bit word over all bits, for the hashes of strings and hash-table keys.
#pragma once

#include <cstdint>

namespace varno {

// The SplitMix64 finaliser: every input bit reaches every output bit.
constexpr std::uint64_t Mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

}  // namespace varno
