// TPassClock: the clock a recorded or replayed game reads, which stands still within a pass.
#pragma once

#include "runtime/Clock.h"

namespace varno {

// Everything the game reads of the time during one pass of the idle loop (the frame
// loop's schedule, getTime, the sequencer's timer, the headless sound's play position)
// is the one time taken when the pass began. A recording keeps that one number per pass
// and a replay sets it back, so that the time a run saw is given back exactly however
// often and in whatever order it is read. Sleeping is the source's.
class TPassClock final : public IClock {
public:
    explicit TPassClock(IClock& source) : m_source(source), m_now(source.nowMs()) {}

    double nowMs() override { return m_now; }
    void sleepMs(int ms) override { m_source.sleepMs(ms); }

    // Takes the source's present time as the time of what follows; returns it.
    double freeze() { return m_now = m_source.nowMs(); }
    // Sets the time of what follows (a replay).
    void set(double ms) { m_now = ms; }
    IClock& source() { return m_source; }

private:
    IClock& m_source;
    double m_now;
};

}  // namespace varno
