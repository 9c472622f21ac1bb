// TTimeAnalyzer: the wall-clock profiler of the host: 256 numbered sections, their result table and a frame history.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host/Profiler.h"
#include "tools/PhaseHistory.h"

namespace varno {

class IClock;

// The columns of the result table, in their order.
enum class TProfileColumn : std::uint8_t { Number = 0, Passes = 1, TotalMs = 2, Percent = 3, AverageMs = 4 };
constexpr int kProfileColumns = 5;

// The row orders of the result table; every order but ByNumber sorts descending.
enum class TProfileOrder : std::uint8_t { ByNumber, ByTotal, ByAverage, ByPasses };

// The sound fill has no section of the host's own numbering; it is timed in a free one so
// that the frame history can show it beside the script and drawing phases.
constexpr TProfileSection kSoundFillSection = static_cast<TProfileSection>(80);

// Sections accumulate from one reset to the next: passes are completed outermost
// begin/end pairs, totals their summed milliseconds (fractions kept: the clock is finer
// than a millisecond). Section 0 spans the measurement from reset to showResults, so the
// percentages are shares of the measured interval. Begin and end check neither the
// number's range (the enum holds 0 to 255) nor their pairing: an end without its begin
// leaves the depth negative and the section records nothing until the next reset.
//
// Besides the table, every idle pass of the frame loop leaves one sample in the phase
// history (script, drawing and sound fill milliseconds), whether or not a measurement runs.
class TTimeAnalyzer final : public IProfiler {
public:
    explicit TTimeAnalyzer(IClock& clock);

    void begin(TProfileSection section) override;
    void end(TProfileSection section) override;

    // Forgets every pass, total and depth, then begins section 0.
    void reset();
    // Ends section 0, sorts the rows by number and marks the result window to be shown.
    void showResults();

    // The number in column of section n: 0 when n is outside 0 to 255, the section has no
    // passes, or the column is not one of the five.
    double value(int n, int column) const;

    // Reorders the rows (the order starts from 0, 1, ..., 255 each time).
    void sortBy(TProfileOrder order);
    TProfileOrder order() const { return m_orderKind; }

    // The rows of the table in the current order: one per section with at least one pass,
    // each the five columns as text (up to 15 significant digits, integers without a fraction).
    std::vector<std::array<std::string, kProfileColumns>> rows() const;

    // The result window's visibility (the window is drawn by the tools' window layer).
    bool resultsVisible() const { return m_resultsVisible; }
    void setResultsVisible(bool visible) { m_resultsVisible = visible; }

    const TPhaseHistory& history() const { return m_history; }

    std::int32_t passes(int n) const { return inRange(n) ? m_sections[static_cast<std::size_t>(n)].passes : 0; }
    std::int32_t depth(int n) const { return inRange(n) ? m_sections[static_cast<std::size_t>(n)].depth : 0; }

private:
    struct TSection {
        double startMs = 0;
        std::int32_t passes = 0;
        double totalMs = 0;
        std::int32_t depth = 0;
    };
    static bool inRange(int n) { return n >= 0 && n < kProfileSections; }
    // Feeds a finished outermost pass of a section into the phase history.
    void notePhase(TProfileSection section, double ms);
    // Sorts the positions lo to hi of the row order descending by column.
    void quickSort(int lo, int hi, int column);

    IClock& m_clock;
    std::array<std::int32_t, kProfileSections> m_order{};
    std::array<TSection, kProfileSections> m_sections{};
    TProfileOrder m_orderKind = TProfileOrder::ByNumber;
    bool m_resultsVisible = false;
    TPhaseHistory m_history;
    TPhaseSample m_pass;  // the idle pass being timed
};

// A number as the result table writes it: up to 15 significant digits, no exponent for
// the magnitudes a table holds, integers without a fraction.
std::string FormatProfileNumber(double value);

}  // namespace varno
