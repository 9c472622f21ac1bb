// TPhaseHistory: the phase times of the last few hundred idle passes of the frame loop, for the profiler's plot.
#pragma once

#include <array>
#include <cstddef>

namespace varno {

// One idle pass: milliseconds spent running scripts (the batch less the sound fill),
// drawing, and filling the sound ring.
struct TPhaseSample {
    float scriptMs = 0;
    float drawMs = 0;
    float soundMs = 0;
};

// A ring of the latest samples, oldest first when read by index.
class TPhaseHistory {
public:
    static constexpr std::size_t kCapacity = 300;

    void push(const TPhaseSample& sample);
    void clear();
    std::size_t size() const { return m_size; }
    // The i-th sample, 0 the oldest kept.
    const TPhaseSample& at(std::size_t i) const { return m_samples[(m_first + i) % kCapacity]; }

private:
    std::array<TPhaseSample, kCapacity> m_samples{};
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};

}  // namespace varno
