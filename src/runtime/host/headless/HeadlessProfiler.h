// THeadlessProfiler: the profiler's sections kept in memory, timed by the host's clock.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/host/Profiler.h"

namespace varno {

class IClock;

// Per section: the number of completed outermost begin/end pairs, the milliseconds they
// took in total, and the current nesting depth. Times come from the clock given (the
// steady clock in a real run, a fake one in tests); the clock is not owned.
class THeadlessProfiler final : public IProfiler {
public:
    explicit THeadlessProfiler(IClock& clock) : m_clock(clock) {}

    // Opens the section; only the outermost begin of a nest takes the time.
    void begin(TProfileSection section) override;
    // Closes it; when that ends the outermost pair, counts one pass and adds its time.
    // An end without a begin leaves the depth negative, and the section then records
    // nothing until reset.
    void end(TProfileSection section) override;

    // Forgets every pass, time and depth.
    void reset();

    std::int32_t passes(TProfileSection section) const { return at(section).passes; }
    double totalMs(TProfileSection section) const { return at(section).totalMs; }
    std::int32_t depth(TProfileSection section) const { return at(section).depth; }

private:
    struct TSection {
        double startMs = 0;
        double totalMs = 0;
        std::int32_t passes = 0;
        std::int32_t depth = 0;
    };
    const TSection& at(TProfileSection s) const { return m_sections[static_cast<std::size_t>(s)]; }
    TSection& at(TProfileSection s) { return m_sections[static_cast<std::size_t>(s)]; }

    IClock& m_clock;
    std::array<TSection, kProfileSections> m_sections{};
};

}  // namespace varno
