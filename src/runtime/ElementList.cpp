// Element lists: one block of cells, counted copies of the values.
#include "runtime/ElementList.h"

#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/ScriptMemory.h"
#include "runtime/ValueOps.h"

namespace varno {

TListCounters& ListCounters() { return Kernel().listCounters(); }

TElementList::TElementList() = default;

TElementList::~TElementList() { clear(); }

void TElementList::makeRoom() {
    ChargeScriptMemory(sizeof(TValue*));
    if (m_cells.size() < m_cells.capacity()) return;
    try {
        m_cells.reserve(m_cells.empty() ? 8 : m_cells.capacity() * 2);
    } catch (...) {
        ReleaseScriptMemory(sizeof(TValue*));
        throw;
    }
}

void TElementList::countCell(const TValue& v) {
    AddRef(v);
    ++ListCounters().elements;
    ++ListCounters().cells;
}

void TElementList::add(const TValue& v) {
    makeRoom();
    m_cells.push_back(v);  // room was made: cannot fail
    countCell(v);
}

void TElementList::insert(std::int32_t i, const TValue& v) {
    makeRoom();
    m_cells.insert(m_cells.begin() + i, v);  // room was made: cannot fail
    countCell(v);
}

TValue TElementList::take(std::int32_t i) {
    const TValue v = m_cells[static_cast<std::size_t>(i)];
    m_cells.erase(m_cells.begin() + i);
    ReleaseScriptMemory(sizeof(TValue*));
    --ListCounters().elements;
    --ListCounters().cells;
    return v;
}

void TElementList::clear() {
    std::vector<TValue> cells;
    cells.swap(m_cells);
    for (const TValue& cell : cells) {
        // A count gone wrong elsewhere must not keep the other cells from being freed.
        try {
            Release(cell);
        } catch (const EVarno& e) {
            Log(e.what());
        }
        ReleaseScriptMemory(sizeof(TValue*));
        --ListCounters().elements;
        --ListCounters().cells;
    }
}

}  // namespace varno
