// TElementList: the host list behind an array object, its element cells in one contiguous block.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/HostObject.h"
#include "runtime/Value.h"

namespace varno {

// An array keeps its elements in its member "_x" as a native reference to one of these.
// The element cells are 8-byte values side by side in one block, which grows by doubling:
// reading element i is one index. Nothing outside the list keeps the address of a cell
// (the natives and the for-in loop copy values in and out), so the block may move. The
// list holds one count on every object element. Each element still counts as one cell in
// the statistics and is charged to the script's memory as one.
class TElementList final : public THostObject {
public:
    TElementList();
    // Releases every element and frees the cells.
    ~TElementList() override;
    const char* hostClassName() const override { return "TElementList"; }

    std::int32_t count() const { return static_cast<std::int32_t>(m_cells.size()); }
    // Element i's cell (0 <= i < count(); not checked). Valid until the list next grows
    // or shrinks.
    TValue& at(std::int32_t i) { return m_cells[static_cast<std::size_t>(i)]; }
    const TValue& at(std::int32_t i) const { return m_cells[static_cast<std::size_t>(i)]; }
    // Appends a new cell holding a counted copy of v. add and insert raise "Out of memory."
    // (ScriptMemory.h) or "Script heap exhausted" and then change nothing.
    void add(const TValue& v);
    // Inserts a new cell holding a counted copy of v before position i (0 <= i <= count();
    // not checked).
    void insert(std::int32_t i, const TValue& v);
    // Takes element i out of the list (0 <= i < count(); not checked).
    // The value keeps the list's count: the caller releases it.
    TValue take(std::int32_t i);
    // Releases every element and frees the cells; the list stays, empty.
    void clear();

private:
    // Charges one cell and makes room for it; raises (charging nothing) when memory runs out.
    void makeRoom();
    // Counts a cell that now holds v: v's count and the statistics.
    void countCell(const TValue& v);

    std::vector<TValue> m_cells;
};

// Process-wide counters for the statistics line: elements added minus removed, and
// element cells allocated minus freed.
struct TListCounters {
    std::int64_t elements = 0;
    std::int64_t cells = 0;
};
TListCounters& ListCounters();

}  // namespace varno
