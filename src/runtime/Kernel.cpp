// The kernel context: making it current, and tearing down what it owns in a safe order.
#include "runtime/Kernel.h"

#include <new>

#include "base/Error.h"
#include "runtime/ElementList.h"
#include "runtime/Eval.h"
#include "runtime/Log.h"
#include "runtime/Object.h"
#include "runtime/Resource.h"
#include "runtime/ScriptHeap.h"
#include "runtime/SymbolTable.h"

namespace varno {

TKernel::TKernel()
    : m_symbols(std::make_unique<TSymbolTable>()),
      m_counters(std::make_unique<TRuntimeCounters>()),
      m_listCounters(std::make_unique<TListCounters>()) {
    if (s_current != nullptr) throw EVarno("A kernel context is already current.");
    s_current = this;
}

TKernel::~TKernel() {
    try {
        shutdownTree();
    } catch (const EVarno& e) {
        Log(e.what());
    }
    m_root = nullptr;
    // Latest-made first: a part may use the ones made before it while it goes. A part
    // that is asked for again while the parts go is made anew and goes in its turn.
    while (!m_partOrder.empty()) {
        const std::size_t slot = m_partOrder.back();
        m_partOrder.pop_back();
        m_parts[slot].reset();
    }
    m_parts.clear();
    // The scratch cell's value is forgotten, not released: its class may be gone by now.
    if (m_globals.scratch != nullptr) HeapFree(m_globals.scratch);
    s_current = nullptr;
}

std::size_t TKernel::NextPartSlot() noexcept {
    static std::size_t next = 0;
    return next++;
}

void TKernel::setRoot(std::unique_ptr<TResource> root) {
    m_ownedRoot = std::move(root);
    m_root = m_ownedRoot.get();
}

void TKernel::adoptRoot(TResource* root) {
    if (m_ownedRoot && m_ownedRoot.get() != root) throw EVarno("The kernel context owns its resource tree.");
    m_root = root;
}

void TKernel::shutdownTree() {
    if (!m_ownedRoot) return;
    m_tearingDown = true;
    // Counts that the layers' parts hold on script objects go first, while the objects'
    // classes are still there to take them. By index: a part may make another meanwhile.
    for (std::size_t i = m_partOrder.size(); i-- > 0;) m_parts[m_partOrder[i]]->releaseScriptValues();
    // Objects are destroyed with their destructors, which free what they hold in the host
    // (string bodies, element lists, processes). No other script runs while the tree
    // goes: wrappers and onDestroy would call into classes that are being destroyed.
    try {
        m_ownedRoot->DropScriptValues();
    } catch (const EVarno& e) {
        Log(e.what());  // a broken count ends the dropping; the values are forgotten below
    }
    ReleaseKeptEvalClasses();
    m_ownedRoot->ForgetScriptValues();
    m_classes = {};
    m_rootProcess = nullptr;
    m_root = nullptr;
    m_ownedRoot.reset();
    m_tearingDown = false;
}

TValue& ScratchValue() {
    TValue*& cell = ProcessGlobals().scratch;
    if (cell == nullptr) cell = ::new (HeapAlloc(sizeof(TValue))) TValue();
    return *cell;
}

}  // namespace varno
