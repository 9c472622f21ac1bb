// The trap: requests from outside a run, breakpoints, and the handler the interpreter enters when its counter runs out.
#include "runtime/Trap.h"

#include <algorithm>
#include <charconv>

#include "runtime/CaseFold.h"
#include "runtime/CompiledInfo.h"
#include "runtime/Interpreter.h"
#include "runtime/Kernel.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"

namespace varno {
namespace {

constexpr std::uint32_t Bits(TTrapRequest mask) { return static_cast<std::uint32_t>(mask); }

// Keeps the stopped flag up while a pause runs, however the pause ends.
class TStoppedScope {
public:
    TStoppedScope() { ProcessGlobals().stopped = true; }
    ~TStoppedScope() { ProcessGlobals().stopped = false; }
    TStoppedScope(const TStoppedScope&) = delete;
    TStoppedScope& operator=(const TStoppedScope&) = delete;
};

// Whether the instruction at the process's PC begins the statement of a breakpoint: a
// source point of its code block lies exactly there, and a breakpoint names that point's
// class (or source file) and source offset.
bool AtBreakpoint(const TProcess& process, const std::vector<TBreakpoint>& breakpoints) {
    const TCompiledInfo* code = process.currentCode();
    if (code == nullptr || code->cls() == nullptr || process.pc() == nullptr) return false;
    const auto* at = reinterpret_cast<const std::uint8_t*>(process.pc());
    if (at < code->code() || at >= code->code() + code->size()) return false;
    const auto offset = static_cast<std::uint32_t>(at - code->code());
    for (const TSourcePoint& point : code->symbols().points) {
        if (point.offset != offset) continue;
        std::int32_t source = 0;
        const char* end = point.text.data() + point.text.size();
        if (std::from_chars(point.text.data(), end, source).ptr != end) continue;
        for (const TBreakpoint& breakpoint : breakpoints) {
            if (breakpoint.offset != source) continue;
            const TRTTI& cls = *code->cls();
            if (breakpoint.unit == cls.Src() || SameText(breakpoint.unit, FullName(cls))) return true;
        }
    }
    return false;
}

}  // namespace

void RequestTrap(TTrapRequest mask) {
    TProcessGlobals& globals = ProcessGlobals();
    globals.trapRequests |= Bits(mask);
    for (TProcess* process = globals.currentProcess; process != nullptr; process = process->outerRun()) {
        process->ArmTrap();
    }
}

void ClearTrap(TTrapRequest mask) {
    TProcessGlobals& globals = ProcessGlobals();
    globals.trapRequests &= ~Bits(mask);
    if (HasRequest(Bits(mask), TTrapRequest::Step)) globals.stepUnderway = false;
}

void SetBreakpoint(const TBreakpoint& point) {
    std::vector<TBreakpoint>& breakpoints = ProcessGlobals().breakpoints;
    if (std::find(breakpoints.begin(), breakpoints.end(), point) == breakpoints.end()) breakpoints.push_back(point);
    RequestTrap(TTrapRequest::Breakpoint);
}

void ClearBreakpoint(const TBreakpoint& point) {
    std::vector<TBreakpoint>& breakpoints = ProcessGlobals().breakpoints;
    std::erase(breakpoints, point);
    if (breakpoints.empty()) ClearTrap(TTrapRequest::Breakpoint);
}

void ClearBreakpoints() {
    ProcessGlobals().breakpoints.clear();
    ClearTrap(TTrapRequest::Breakpoint);
}

const char* PauseReasonText(TPauseReason reason) {
    switch (reason) {
        case TPauseReason::StepBudget: return "step budget";
        case TPauseReason::Stop: return "stop";
        case TPauseReason::Step: return "step";
        case TPauseReason::Breakpoint: return "breakpoint";
    }
    return "?";
}

IDebugger& ActiveDebugger() {
    TProcessGlobals& globals = ProcessGlobals();
    return globals.debugger != nullptr ? *globals.debugger : globals.headlessDebugger;
}

void DebuggerPause(TProcess& process) {
    TStoppedScope stopped;
    ProcessGlobals().stepBudget = 0;
    ActiveDebugger().pause(process, TPauseReason::StepBudget);
}

bool TSlowPaths::Trap(TProcess& p) {
    if (p.m_killed || p.m_halted || p.m_suspended) return false;
    TProcessGlobals& globals = ProcessGlobals();
    // The instructions a request moved aside belong to the slice again, so that a pause
    // sees the process as it is (Slice - Avail executed) and a halt counts them right.
    p.reclaimTrapBudget();

    if (globals.trapRequests != 0) {
        if (HasRequest(globals.trapRequests, TTrapRequest::ProfileSample)) {
            globals.trapRequests &= ~Bits(TTrapRequest::ProfileSample);
            ActiveDebugger().sample(p);
        }
        if (HasRequest(globals.trapRequests, TTrapRequest::Breakpoint) && globals.breakpoints.empty()) {
            globals.trapRequests &= ~Bits(TTrapRequest::Breakpoint);
        }
        // Nothing pauses inside a pause (a run the debugger window starts): the requests
        // wait for the paused process. A breakpoint pauses once per arrival, not again
        // when a run resumes at the instruction it paused before.
        if (!globals.stopped && !p.m_killed && !p.m_halted) {
            const std::uint32_t mask = globals.trapRequests;
            const bool hit = HasRequest(mask, TTrapRequest::Breakpoint) && p.m_pc != p.m_pausedAt &&
                             AtBreakpoint(p, globals.breakpoints);
            const bool step = HasRequest(mask, TTrapRequest::Step) && globals.stepUnderway;
            const bool stop = HasRequest(mask, TTrapRequest::Stop);
            if (hit || step || stop) {
                globals.trapRequests &= ~Bits(TTrapRequest::Stop | TTrapRequest::Step);
                globals.stepUnderway = false;
                p.m_pausedAt = p.m_pc;
                TStoppedScope stopped;
                ActiveDebugger().pause(p, hit ? TPauseReason::Breakpoint
                                              : step ? TPauseReason::Step : TPauseReason::Stop);
            }
        }
        if (p.m_killed || p.m_halted || p.m_suspended) return false;
        // A request made during the pause zeroed the counter again.
        p.reclaimTrapBudget();
    }
    if (p.m_avail <= 0) {
        p.m_avail = 0;
        return false;  // the slice is used up
    }
    // The instruction at PC runs now.
    p.m_pausedAt = nullptr;
    if (globals.trapRequests != 0) {
        // Still something to serve: the counter lets that one instruction run (it is the
        // one a pending step request lets run) and runs out again right after it.
        if (HasRequest(globals.trapRequests, TTrapRequest::Step)) globals.stepUnderway = true;
        p.m_trapSaved = p.m_avail - 1;
        p.m_avail = 1;
    }
    return true;
}

}  // namespace varno
