// Element lists: cells in the script heap, counted copies of the values.
#include "runtime/ElementList.h"

#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/ScriptHeap.h"
#include "runtime/ScriptMemory.h"
#include "runtime/ValueOps.h"

namespace varno {

TListCounters& ListCounters() { return Kernel().listCounters(); }

TElementList::TElementList() = default;

TElementList::~TElementList() { clear(); }

// Grows the list by doubling before a cell is made, so that adding the cell cannot fail.
void TElementList::makeRoom() {
    if (m_cells.size() < m_cells.capacity()) return;
    m_cells.reserve(m_cells.empty() ? 8 : m_cells.capacity() * 2);
}

TValue* TElementList::newCell(const TValue& v) {
    ChargeScriptMemory(sizeof(TValue*));
    TValue* cell = nullptr;
    try {
        cell = HeapNew<TValue>(v);
        makeRoom();
    } catch (...) {
        HeapDelete(cell);
        ReleaseScriptMemory(sizeof(TValue*));
        throw;
    }
    AddRef(*cell);
    ++ListCounters().elements;
    ++ListCounters().cells;
    return cell;
}

void TElementList::add(const TValue& v) {
    TValue* cell = newCell(v);
    m_cells.push_back(cell);  // room was made by newCell: cannot fail
}

void TElementList::insert(std::int32_t i, const TValue& v) {
    TValue* cell = newCell(v);
    m_cells.insert(m_cells.begin() + i, cell);  // room was made by newCell: cannot fail
}

TValue TElementList::take(std::int32_t i) {
    TValue* cell = m_cells[static_cast<std::size_t>(i)];
    m_cells.erase(m_cells.begin() + i);
    const TValue v = *cell;
    HeapDelete(cell);
    ReleaseScriptMemory(sizeof(TValue*));
    --ListCounters().elements;
    --ListCounters().cells;
    return v;
}

void TElementList::clear() {
    std::vector<TValue*> cells;
    cells.swap(m_cells);
    for (TValue* cell : cells) {
        // A count gone wrong elsewhere must not keep the other cells from being freed.
        try {
            Release(*cell);
        } catch (const EVarno& e) {
            Log(e.what());
        }
        HeapDelete(cell);
        ReleaseScriptMemory(sizeof(TValue*));
        --ListCounters().elements;
        --ListCounters().cells;
    }
}

}  // namespace varno
