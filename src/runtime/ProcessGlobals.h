// The interpreter's state in the kernel context: current process, budgets, flags, the scratch cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/HeadlessDebugger.h"
#include "runtime/Trap.h"
#include "runtime/Value.h"

namespace varno {

class TProcess;

// The budget of one frame's run, and the value of StepBudget that means "no limit".
constexpr std::int32_t kRunBudget = 123456;

// How many process runs may nest inside one another (a native running a process, a
// destructor, evaluated text, a collector hook). Each level costs host stack; the limit
// keeps a script's recursion through the host far from the end of it.
constexpr std::int32_t kMaxNestedRuns = 200;

struct TProcessGlobals {
    TProcess* currentProcess = nullptr;  // innermost running process; natives use it
    std::int32_t stepBudget = kRunBudget;  // kRunBudget or more: unlimited; 0 or less: stopped
    bool stopped = false;      // the debugger pause is running
    bool preempted = false;    // a run used up its budget since the frame loop cleared it
    std::string lastReport;    // text of the last non-fatal report
    std::int32_t defaultStackSize = 1024;  // bytes; "_n_setStackSize" sets it
    std::int64_t processes = 0;  // live processes ("prc")
    std::int64_t stacks = 0;     // allocated stacks ("stk")
    // The trap (Trap.h): pending TTrapRequest bits, whether a step request has let its
    // one instruction start, and the breakpoints.
    std::uint32_t trapRequests = 0;
    bool stepUnderway = false;
    std::vector<TBreakpoint> breakpoints;
    // The debugger window installs itself here; null means the headless debugger.
    IDebugger* debugger = nullptr;
    THeadlessDebugger headlessDebugger;
    TValue* scratch = nullptr;   // the scratch cell (see ScratchValue)
    // Runs in progress, the outermost included, and how many may nest (see TRunNesting).
    std::int32_t runDepth = 0;
    std::int32_t runDepthLimit = kMaxNestedRuns;
    // Calls of methods that only forward to a native run the native directly, charging the
    // method's instructions (TSlowPaths::Forward); off, they run instruction by instruction.
    bool forwardNatives = true;
};

// The cell that references point at when they have nowhere better to go
// (a missing member, an argument that was not passed). It lives in the script heap so
// that a tvRef can name it; the kernel context makes it.
TValue& ScratchValue();

}  // namespace varno
