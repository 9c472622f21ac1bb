// The collector: marking from the tree and the root process, "gc_mark" hooks, sweeping, the check pass, the statistics line.
#include "runtime/Collector.h"

#include "base/Error.h"
#include "runtime/ElementList.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/ScriptHeap.h"
#include "runtime/Symbols.h"

namespace varno {
namespace {

// Names the collector in the kernel context while it marks, however marking ends.
class TCollectionScope {
public:
    explicit TCollectionScope(ICollector& collector) : m_previous(Kernel().collection()) {
        Kernel().setCollection(&collector);
    }
    ~TCollectionScope() { Kernel().setCollection(m_previous); }
    TCollectionScope(const TCollectionScope&) = delete;
    TCollectionScope& operator=(const TCollectionScope&) = delete;

private:
    ICollector* m_previous;
};

struct TStatisticsSource final : TKernelPart {
    std::function<void(TStatistics&)> parser;
};

}  // namespace

void TCollector::collect(TResource* root, TProcess* rootProcess) {
    {
        TCollectionScope scope(*this);
        if (root != nullptr) root->MarkValues(*this);
        if (rootProcess != nullptr) rootProcess->Mark(*this);
    }
    if (root != nullptr) root->Sweep(*this);
}

void TCollector::markValue(TValue& v) {
    if (v.tag == tvObject) markObject(*AsObject(v));
}

void TCollector::markObject(TfObject& o) {
    // A free block holds nothing to mark (a stale value may still name one).
    if (o.refCount < 0) return;
    if (o.mark > 0) {
        ++o.mark;
        return;
    }
    o.mark = 1;
    // Reached objects wait in a list instead of being walked recursively, so a long chain
    // of objects cannot exhaust the host's stack, and "gc_mark" hooks never nest: a value a
    // hook marks waits here until the hook's process has ended.
    m_pending.push_back(&o);
    if (m_draining) return;
    m_draining = true;
    while (!m_pending.empty()) {
        TfObject& next = *m_pending.back();
        m_pending.pop_back();
        markReached(next);
    }
    m_draining = false;
}

void TCollector::markReached(TfObject& o) {
    runGcMark(o);
    // The hook may have reset the class; the members are read by the size the block has now.
    if (o.refCount < 0) return;
    const std::int32_t size = o.rtti()->InstanceSize();
    if (size < 0) return;
    const auto members = static_cast<int>((size - static_cast<std::int32_t>(sizeof(TfObject))) /
                                          static_cast<std::int32_t>(sizeof(TValue)));
    for (int i = 0; i < members; ++i) markValue(o.member(i));
}

void TCollector::runGcMark(TfObject& o) {
    std::int32_t cache = -1;
    TFunction* hook = o.rtti()->FindMethod(kSymGcMark, cache);
    if (hook == nullptr) return;
    // The hook's run must not use up the debugger's step budget.
    const TKeepStepBudget keep;
    TProcess* process = nullptr;
    try {
        process = TProcess::CreateFor(o, {}, hook);
    } catch (const EVarno& e) {
        // A native "gc_mark" cannot run as a process: its object is marked by its members.
        Log(std::string("gc_mark: ") + e.what());
        return;
    }
    process->Pin();
    process->Run(kRunBudget);
    TProcess::Free(process);
    process->Unpin();
}

void TCollector::sweepObject(TfObject& o) {
    if (checkMode()) {
        if (o.refCount < o.mark - 1) {
            std::string line = o.rtti()->ClassText() + ":r=" + std::to_string(o.mark - 1) +
                               ",f=" + std::to_string(o.refCount) + "," + std::to_string(o.id());
            if (onCheckLine) onCheckLine(line);
            m_checkLines.push_back(std::move(line));
        }
    } else if (o.mark == 0) {
        DestroyObject(&o);
        ++m_destroyed;
    }
    o.mark = 0;
}

std::vector<std::string> CollectWithCheck(const std::function<void(const std::string&)>& onCheckLine) {
    TProcess* root = Kernel().rootProcess();
    if (root == nullptr) return {};
    TCollector check(TCollectMode::Check);
    check.onCheckLine = onCheckLine;
    check.collect(Kernel().root(), root);
    TCollector sweep(TCollectMode::Sweep);
    sweep.collect(Kernel().root(), Kernel().rootProcess());
    return check.checkLines();
}

std::string StatisticsLine(const TStatistics& c) {
    return "// GC=" + std::to_string(c.gc) + " gar=" + std::to_string(c.gar) + " resgar=" + std::to_string(c.resgar) +
           " stk=" + std::to_string(c.stk) + " prc=" + std::to_string(c.prc) + "list=" +
           std::to_string(c.listElements) + "/" + std::to_string(c.listCells) + "// tfstr=" + std::to_string(c.tfstr) +
           " func=" + std::to_string(c.func);
}

TStatistics CurrentStatistics() {
    TStatistics counts;
    counts.gc = static_cast<std::int64_t>(HeapStats().liveBlocks);
    counts.stk = ProcessGlobals().stacks;
    counts.prc = ProcessGlobals().processes;
    counts.listElements = ListCounters().elements;
    counts.listCells = ListCounters().cells;
    counts.tfstr = RuntimeCounters().liveStrings;
    counts.func = RuntimeCounters().liveFunctions;
    if (const auto& parser = Kernel().part<TStatisticsSource>().parser) parser(counts);
    return counts;
}

void SetParserCounters(std::function<void(TStatistics&)> source) {
    Kernel().part<TStatisticsSource>().parser = std::move(source);
}

}  // namespace varno
