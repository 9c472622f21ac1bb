// The profiler's sections, the result table's values and orders, and the frame history.
#include "tools/TimeAnalyzer.h"

#include <cstdio>
#include <utility>

#include "runtime/Clock.h"

namespace varno {

TTimeAnalyzer::TTimeAnalyzer(IClock& clock) : m_clock(clock) {
    for (int i = 0; i < kProfileSections; ++i) m_order[static_cast<std::size_t>(i)] = i;
}

void TTimeAnalyzer::begin(TProfileSection section) {
    TSection& s = m_sections[static_cast<std::size_t>(section)];
    if (s.depth == 0) {
        s.startMs = m_clock.nowMs();
        if (section == TProfileSection::FrameBatch) m_pass = {};
    }
    ++s.depth;
}

void TTimeAnalyzer::end(TProfileSection section) {
    TSection& s = m_sections[static_cast<std::size_t>(section)];
    if (s.depth-- != 1) return;
    const double ms = m_clock.nowMs() - s.startMs;
    s.totalMs += ms;
    ++s.passes;
    notePhase(section, ms);
}

void TTimeAnalyzer::notePhase(TProfileSection section, double ms) {
    const auto fms = static_cast<float>(ms);
    if (section == kSoundFillSection) {
        // Only the fill inside a batch belongs to the pass; log lines and the sequencer's
        // timer fill the ring at other times too.
        if (m_sections[static_cast<std::size_t>(TProfileSection::FrameBatch)].depth > 0) m_pass.soundMs += fms;
    } else if (section == TProfileSection::FrameBatch) {
        m_pass.scriptMs = fms;
    } else if (section == TProfileSection::Draw) {
        // The drawing phase closes the pass: the batch's time less its sound fill is the
        // script's.
        m_pass.drawMs = fms;
        m_pass.scriptMs = m_pass.scriptMs > m_pass.soundMs ? m_pass.scriptMs - m_pass.soundMs : 0.0f;
        m_history.push(m_pass);
        m_pass = {};
    }
}

void TTimeAnalyzer::reset() {
    for (TSection& s : m_sections) {
        s.passes = 0;
        s.totalMs = 0;
        s.depth = 0;
    }
    begin(TProfileSection::Measurement);
}

void TTimeAnalyzer::showResults() {
    end(TProfileSection::Measurement);
    sortBy(TProfileOrder::ByNumber);
    m_resultsVisible = true;
}

double TTimeAnalyzer::value(int n, int column) const {
    if (!inRange(n)) return 0;
    const TSection& s = m_sections[static_cast<std::size_t>(n)];
    if (s.passes == 0) return 0;
    switch (static_cast<TProfileColumn>(column)) {
    case TProfileColumn::Number:
        return n;
    case TProfileColumn::Passes:
        return s.passes;
    case TProfileColumn::TotalMs:
        return s.totalMs;
    case TProfileColumn::Percent: {
        const double whole = m_sections[0].totalMs;
        return whole >= 1 ? s.totalMs * 100 / whole : 0;
    }
    case TProfileColumn::AverageMs:
        return s.totalMs / s.passes;
    }
    return 0;
}

void TTimeAnalyzer::sortBy(TProfileOrder order) {
    m_orderKind = order;
    for (int i = 0; i < kProfileSections; ++i) m_order[static_cast<std::size_t>(i)] = i;
    switch (order) {
    case TProfileOrder::ByNumber:
        return;
    case TProfileOrder::ByTotal:
        quickSort(0, kProfileSections - 1, static_cast<int>(TProfileColumn::TotalMs));
        return;
    case TProfileOrder::ByAverage:
        quickSort(0, kProfileSections - 1, static_cast<int>(TProfileColumn::AverageMs));
        return;
    case TProfileOrder::ByPasses:
        quickSort(0, kProfileSections - 1, static_cast<int>(TProfileColumn::Passes));
        return;
    }
}

// Descending. The pivot is the larger of the first two neighbours that differ, so both
// halves of a partition are never empty and equal runs end the recursion at once. Ties
// keep the order this procedure leaves them in, which the table shows as it is.
void TTimeAnalyzer::quickSort(int lo, int hi, int column) {
    const auto at = [&](int k) { return value(m_order[static_cast<std::size_t>(k)], column); };
    double pivot = 0;
    bool found = false;
    for (int j = lo + 1; j <= hi; ++j) {
        const double a = at(j - 1);
        const double b = at(j);
        if (a != b) {
            pivot = a > b ? a : b;
            found = true;
            break;
        }
    }
    if (!found) return;
    int i = lo;
    int k = hi;
    for (;;) {
        while (i <= hi && !(at(i) < pivot)) ++i;
        while (k >= lo && at(k) < pivot) --k;
        if (k < i) break;
        std::swap(m_order[static_cast<std::size_t>(i)], m_order[static_cast<std::size_t>(k)]);
    }
    quickSort(lo, k, column);
    quickSort(i, hi, column);
}

std::vector<std::array<std::string, kProfileColumns>> TTimeAnalyzer::rows() const {
    std::vector<std::array<std::string, kProfileColumns>> table;
    for (const std::int32_t n : m_order) {
        if (m_sections[static_cast<std::size_t>(n)].passes < 1) continue;
        std::array<std::string, kProfileColumns> row;
        for (int c = 0; c < kProfileColumns; ++c) row[static_cast<std::size_t>(c)] = FormatProfileNumber(value(n, c));
        table.push_back(std::move(row));
    }
    return table;
}

std::string FormatProfileNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace varno
