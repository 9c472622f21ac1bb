// TKernel: the one context of a run, owning every table and tree the host's layers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/Forward.h"
#include "runtime/ProcessGlobals.h"
#include "runtime/Upcalls.h"
#include "runtime/host/Host.h"

namespace varno {

class TSymbolTable;
class TProcess;
struct TRuntimeCounters;
struct TListCounters;

// A layer's own state that lives as long as the context (the alias table, the message
// texts, the regex cache, the settings store ...). Each layer defines its part as a class
// derived from this one and reaches it with Kernel().part<T>(); the part is made on first
// use and destroyed with the context, latest-made first.
class TKernelPart {
public:
    virtual ~TKernelPart() = default;
    // Called by shutdownTree before any script object is destroyed, latest-made part
    // first: a part that holds counted references to script objects lets them go here,
    // while their classes still exist. No script may run.
    virtual void releaseScriptValues() {}
};

// The classes of the kernel that the runtime itself refers to, named once at boot.
struct TKernelClasses {
    TRTTI* object = nullptr;  // classes.lang.Object
    TRTTI* string = nullptr;  // classes.lang.String
    TRTTI* array = nullptr;   // classes.lang.Array
    std::int32_t arrayListSymbol = -1;  // "_x", the array's element list, once interned
    std::int32_t arrayListCache = -1;   // the one-word cache of its member lookup
    std::int32_t stringBodyCache = 0;   // the one-word cache of the string's "_body" lookup
};

// Everything one run of the host needs, in the manner of a scripting VM's state record:
// start-up builds it, the program owns it, and every layer reaches it through Kernel().
// The host is single-threaded and natives have no context argument (their contract is
// fixed), so one context is current at a time: the constructor makes the new context
// current and the destructor clears it. Two contexts may exist one after the other.
//
// What it owns: the symbol table, the interpreter's globals (current process, budgets,
// the scratch cell), the object and list counters, the kernel classes, the resource
// tree, the draw flag, and the layers' parts. What it holds without owning: the root
// process, the interfaces to higher layers (compiler, resource host, report duties) and
// the platform's interfaces (THost), which start-up composes.
class TKernel {
public:
    // Raises EVarno when another context is current.
    TKernel();
    // Tears the resource tree down (without running scripts), then the layers' parts,
    // then the tables. No context is current afterwards.
    ~TKernel();
    TKernel(const TKernel&) = delete;
    TKernel& operator=(const TKernel&) = delete;

    // The current context; null when there is none.
    static TKernel* current() noexcept { return s_current; }

    TSymbolTable& symbols() { return *m_symbols; }
    TProcessGlobals& globals() { return m_globals; }
    TRuntimeCounters& counters() { return *m_counters; }
    TListCounters& listCounters() { return *m_listCounters; }
    TKernelClasses& classes() { return m_classes; }

    // The root of the resource tree. setRoot takes ownership (start-up's kernel tree);
    // adoptRoot only names a tree that its caller owns and outlives the naming (tests).
    TResource* root() const { return m_root; }
    void setRoot(std::unique_ptr<TResource> root);
    void adoptRoot(TResource* root);
    bool ownsRoot() const { return m_ownedRoot != nullptr; }

    // Lets the parts release their script values (releaseScriptValues), drops every script
    // value the tree holds without running destructors or onDestroy, then destroys the
    // tree and its classes and forgets the kernel classes. No script runs meanwhile
    // (tearingDown() is up). Nothing when the context owns no tree.
    void shutdownTree();
    bool tearingDown() const { return m_tearingDown; }

    // The draw flag: up only while the last frame of a batch runs; sprite natives read it.
    bool drawFlag() const { return m_drawFlag; }
    void setDrawFlag(bool up) { m_drawFlag = up; }

    // The collection in progress (the collector sets it while it marks); native_gc_mark
    // and native_proc_mark hand their values to it. Null: no collection.
    ICollector* collection() const { return m_collection; }
    void setCollection(ICollector* collector) { m_collection = collector; }

    // The process the frame loop runs once per frame (the page's Boot); not owned.
    TProcess* rootProcess() const { return m_rootProcess; }
    void setRootProcess(TProcess* process) { m_rootProcess = process; }

    // The platform as the layers see it (screen, sound feed, page switching, profiler,
    // window chrome, message box, input, clock, debugger controls), composed once by
    // start-up from the window's backends or the headless ones. Not owned; every member
    // is null until start-up sets it.
    const THost& host() const { return m_host; }
    void setHost(const THost& host) { m_host = host; }

    // Upward calls into the compiler (generated source, pending classes, re-linking).
    // Null: nothing can be compiled; each use says what happens then.
    ICompilerHost* compiler() const { return m_compiler; }
    void setCompiler(ICompilerHost* compiler) { m_compiler = compiler; }

    // Upward calls into the resource layer ("$" globals, script objects of nodes, reading a
    // node back, class lines, generator attributes). Null: none of these is there.
    IResourceHost* resourceHost() const { return m_resourceHost; }
    void setResourceHost(IResourceHost* host) { m_resourceHost = host; }

    // Called before every log line and report. Null: no side duties.
    IReportDuties* reportDuties() const { return m_reportDuties; }
    void setReportDuties(IReportDuties* duties) { m_reportDuties = duties; }

    // Whether log lines also go to standard error (--verbose), and the "Ready" state.
    bool verbose() const { return m_verbose; }
    void setVerbose(bool verbose) { m_verbose = verbose; }
    bool ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    // A layer's part, made on first use.
    template <class T>
    T& part() {
        const std::size_t slot = PartSlot<T>();
        if (slot >= m_parts.size()) m_parts.resize(slot + 1);
        if (!m_parts[slot]) {
            m_parts[slot] = std::make_unique<T>();
            m_partOrder.push_back(slot);
        }
        return static_cast<T&>(*m_parts[slot]);
    }

private:
    static std::size_t NextPartSlot() noexcept;
    template <class T>
    static std::size_t PartSlot() noexcept {
        static const std::size_t slot = NextPartSlot();
        return slot;
    }

    static inline TKernel* s_current = nullptr;

    TProcessGlobals m_globals;
    std::unique_ptr<TSymbolTable> m_symbols;
    std::unique_ptr<TRuntimeCounters> m_counters;
    std::unique_ptr<TListCounters> m_listCounters;
    TKernelClasses m_classes;
    std::unique_ptr<TResource> m_ownedRoot;
    TResource* m_root = nullptr;
    TProcess* m_rootProcess = nullptr;
    THost m_host;
    ICollector* m_collection = nullptr;
    ICompilerHost* m_compiler = nullptr;
    IResourceHost* m_resourceHost = nullptr;
    IReportDuties* m_reportDuties = nullptr;
    bool m_verbose = false;
    bool m_ready = false;
    bool m_tearingDown = false;
    bool m_drawFlag = false;
    std::vector<std::unique_ptr<TKernelPart>> m_parts;
    std::vector<std::size_t> m_partOrder;
};

// The current context. Every layer calls it; there must be one (start-up and the test
// support make it before anything else runs).
inline TKernel& Kernel() noexcept { return *TKernel::current(); }

inline TProcessGlobals& ProcessGlobals() noexcept { return Kernel().globals(); }

inline TProcess* CurrentProcess() noexcept { return ProcessGlobals().currentProcess; }

// Keeps StepBudget as it is across an operation that may run destructors in nested
// processes (creating objects and strings), which would otherwise consume it.
class TKeepStepBudget {
public:
    TKeepStepBudget() : m_saved(ProcessGlobals().stepBudget) {}
    ~TKeepStepBudget() { ProcessGlobals().stepBudget = m_saved; }
    TKeepStepBudget(const TKeepStepBudget&) = delete;
    TKeepStepBudget& operator=(const TKeepStepBudget&) = delete;

private:
    std::int32_t m_saved;
};

}  // namespace varno
