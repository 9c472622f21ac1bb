// TCollector: the mark-and-sweep collection over the resource tree and the root process, its checking pass, and the statistics line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/Resource.h"

namespace varno {

class TProcess;

// Whether a collection destroys what it did not reach, or only checks reference counts.
enum class TCollectMode {
    Sweep,  // destroy every constructed object that marking did not reach
    Check,  // destroy nothing; list objects whose count is below the references found
};

// One collection. Marking counts how often each object is reached (1 when first reached,
// plus 1 for each further time); sweeping looks at every constructed block of every class
// in the tree and leaves every mark at 0 again. Roots: the resource tree (script values,
// global variables; in check mode every constructed instance, once, by its own class) and
// the root process's stack. Everything else (other processes, element lists, hash tables)
// is reached through the objects that own it, by their "gc_mark" methods.
class TCollector final : public ICollector {
public:
    explicit TCollector(TCollectMode mode) : m_mode(mode) {}

    // Marks from root and from rootProcess (either may be null), then sweeps root. While it
    // marks, the kernel context names this collector (native_gc_mark and native_proc_mark
    // hand their values to it). Never throws for a script's fault: a "gc_mark" method that
    // fails ends its own process and marking goes on with the object's members.
    void collect(TResource* root, TProcess* rootProcess);

    void markValue(TValue& v) override;
    void markObject(TfObject& o) override;
    void sweepObject(TfObject& o) override;
    bool checkMode() const override { return m_mode == TCollectMode::Check; }

    // Check mode: one line per object with fewer counted references than found ones,
    // ClassText + ":r=" + found + ",f=" + count + "," + identity, in sweeping order.
    const std::vector<std::string>& checkLines() const { return m_checkLines; }
    // Called with each check line as it is found (the debugger window shows itself).
    std::function<void(const std::string&)> onCheckLine;
    // Objects destroyed by the sweep.
    std::int64_t destroyed() const { return m_destroyed; }

private:
    void markReached(TfObject& o);
    void runGcMark(TfObject& o);

    TCollectMode m_mode;
    std::vector<std::string> m_checkLines;
    std::int64_t m_destroyed = 0;
    std::vector<TfObject*> m_pending;  // reached, members not yet marked
    bool m_draining = false;
};

// The debugger's GC button: with a root process, a checking pass then a sweeping one, over
// the kernel context's tree. Returns the check lines; nothing happens without a root process.
std::vector<std::string> CollectWithCheck(const std::function<void(const std::string&)>& onCheckLine = {});

// The counters the statistics line shows.
struct TStatistics {
    std::int64_t gc = 0;       // blocks of the counted allocator (the script heap) in use
    std::int64_t gar = 0;      // live scanner tokens
    std::int64_t resgar = 0;   // live parse-result nodes
    std::int64_t stk = 0;      // allocated process stacks
    std::int64_t prc = 0;      // live processes
    std::int64_t listElements = 0;  // array elements added minus removed
    std::int64_t listCells = 0;     // element cells allocated minus freed
    std::int64_t tfstr = 0;    // live string bodies
    std::int64_t func = 0;     // live functions
};

// "// GC=… gar=… resgar=… stk=… prc=…list=…/…// tfstr=… func=…", the fragments exactly so
// (there is no blank before "list=").
std::string StatisticsLine(const TStatistics& counts);

// The counters of the current kernel context. The front end's two counters live above the
// runtime: start-up installs a source for them (SetParserCounters); without one they are 0.
TStatistics CurrentStatistics();
void SetParserCounters(std::function<void(TStatistics&)> source);

}  // namespace varno
