// TPoolCandidates: which blocks of a class's pool may be unreferenced, found lowest first.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace varno {

// A bit per pool block, set whenever the block's count drops to 0 or below and for every
// new block, cleared only when a search finds the block referenced again. So every block
// whose count is 0 or below has its bit set, and the lowest set bit whose block is not
// referenced is the first reusable block of the pool, found without walking the referenced
// blocks before it: a summary bit per word of 64 blocks keeps the search at one step per
// 4096 blocks.
class TPoolCandidates {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    void mark(std::uint32_t index) {
        const std::uint32_t word = index / 64;
        if (word >= m_bits.size()) grow(word);
        m_bits[word] |= std::uint64_t{1} << (index % 64);
        m_summary[word / 64] |= std::uint64_t{1} << (word % 64);
    }

    void clear(std::uint32_t index) {
        const std::uint32_t word = index / 64;
        if (word >= m_bits.size()) return;
        m_bits[word] &= ~(std::uint64_t{1} << (index % 64));
        if (m_bits[word] == 0) m_summary[word / 64] &= ~(std::uint64_t{1} << (word % 64));
    }

    // The lowest marked index, or kNone.
    std::uint32_t first() const {
        for (std::size_t s = 0; s < m_summary.size(); ++s) {
            if (m_summary[s] == 0) continue;
            const auto word = static_cast<std::uint32_t>(s * 64 + static_cast<std::size_t>(std::countr_zero(m_summary[s])));
            return word * 64 + static_cast<std::uint32_t>(std::countr_zero(m_bits[word]));
        }
        return kNone;
    }

    void reset() {
        m_bits.clear();
        m_summary.clear();
    }

private:
    void grow(std::uint32_t word) {
        m_bits.resize(static_cast<std::size_t>(word) + 1, 0);
        m_summary.resize(static_cast<std::size_t>(word) / 64 + 1, 0);
    }

    std::vector<std::uint64_t> m_bits;
    std::vector<std::uint64_t> m_summary;
};

}  // namespace varno
