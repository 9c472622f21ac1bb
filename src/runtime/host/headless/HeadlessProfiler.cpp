// The headless profiler's sections: nesting, passes and accumulated time.
#include "runtime/host/headless/HeadlessProfiler.h"

#include "runtime/Clock.h"

namespace varno {

void THeadlessProfiler::begin(TProfileSection section) {
    TSection& s = at(section);
    if (s.depth == 0) s.startMs = m_clock.nowMs();
    ++s.depth;
}

void THeadlessProfiler::end(TProfileSection section) {
    TSection& s = at(section);
    if (s.depth-- != 1) return;
    s.totalMs += m_clock.nowMs() - s.startMs;
    ++s.passes;
}

void THeadlessProfiler::reset() { m_sections.fill(TSection{}); }

}  // namespace varno
