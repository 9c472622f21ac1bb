// The interpreter's one trap: stop, step, breakpoint and profiler requests, and the debugger that serves them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

class TProcess;

// What outside code asks of the running interpreter. Bits of one mask: requesting zeroes
// the instruction counter of every running process, so the interpreter's one check per
// instruction (the budget) stops it before its next instruction and its run enters the
// trap; the trap gives the counter back, so no request changes how many instructions a
// run executes.
enum class TTrapRequest : std::uint32_t {
    None = 0,
    Stop = 1u << 0,           // pause before the next instruction
    Step = 1u << 1,           // let exactly one instruction run, then pause
    Breakpoint = 1u << 2,     // compare every instruction's position with the breakpoints
    ProfileSample = 1u << 3,  // hand the running process to the debugger's sample once
};

constexpr TTrapRequest operator|(TTrapRequest a, TTrapRequest b) {
    return static_cast<TTrapRequest>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasRequest(std::uint32_t mask, TTrapRequest bit) {
    return (mask & static_cast<std::uint32_t>(bit)) != 0;
}

// Adds the requests of mask. Outside code runs only between instructions (in a native,
// a nested run, a message box pumping events, or between runs), so the running processes
// are all at a saved state; a process that starts running later meets the request at its
// first instruction.
void RequestTrap(TTrapRequest mask);
// Withdraws the requests of mask (a counter already zeroed costs one harmless trap).
void ClearTrap(TTrapRequest mask);

// A source point to pause at: unit is the dotted name of a class (any case) or the path of
// its source file; offset is the source offset as the code's source points record it. The
// pause comes before the first instruction of the statement that begins there.
struct TBreakpoint {
    std::string unit;
    std::int32_t offset = 0;
    bool operator==(const TBreakpoint&) const = default;
};

// The breakpoints form a set: setting one twice keeps one. While any is set, the
// interpreter traps at every instruction; with none, nothing is added to its normal path.
void SetBreakpoint(const TBreakpoint& point);
void ClearBreakpoint(const TBreakpoint& point);
void ClearBreakpoints();

// Why the interpreter pauses.
enum class TPauseReason {
    StepBudget,  // the debugger's step budget ran out (it goes on when the budget is raised)
    Stop,
    Step,
    Breakpoint,
};

// Text of a reason for listings and logs ("step budget", "stop", "step", "breakpoint").
const char* PauseReasonText(TPauseReason reason);

// The listener the trap calls: the debugger window, or the headless debugger.
class IDebugger {
public:
    virtual ~IDebugger() = default;
    // Execution is paused before the instruction at process's PC. Returns when the user
    // lets it go on. Meanwhile it may request a step or a stop again (RequestTrap), set
    // the step budget (for StepBudget: 1 runs one more instruction, kRunBudget runs
    // freely), or halt or kill the process. The stopped flag is up during the call.
    virtual void pause(TProcess& process, TPauseReason reason) = 0;
    // A profiler tick: process is running, before the instruction at its PC.
    virtual void sample(TProcess& process) = 0;
    // A text the script printed (Shift-JIS), for the debugger's console view.
    virtual void printed(std::string_view text) = 0;
};

// The installed debugger, or the headless one when none is.
IDebugger& ActiveDebugger();

// The pause for a step budget that has run out (0 or below): stopped up, the budget 0,
// the debugger's pause, stopped down.
void DebuggerPause(TProcess& process);

}  // namespace varno
