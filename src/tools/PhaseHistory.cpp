// The phase history's ring: the newest sample replaces the oldest once the ring is full.
#include "tools/PhaseHistory.h"

namespace varno {

void TPhaseHistory::push(const TPhaseSample& sample) {
    if (m_size < kCapacity) {
        m_samples[(m_first + m_size) % kCapacity] = sample;
        ++m_size;
        return;
    }
    m_samples[m_first] = sample;
    m_first = (m_first + 1) % kCapacity;
}

void TPhaseHistory::clear() {
    m_first = 0;
    m_size = 0;
}

}  // namespace varno
