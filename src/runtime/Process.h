// TProcess: a cooperative script process with its own value stack, run by the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Frame.h"
#include "runtime/HostObject.h"
#include "runtime/ProcessGlobals.h"
#include "runtime/TraceList.h"
#include "runtime/Value.h"

namespace varno {

class ICollector;
class TCompiledInfo;
class TFunction;
class TRTTI;

// How a process's last run ended, as far as errors go.
enum class TErrorState : std::uint8_t {
    None = 0,
    RunTimeError = 2,  // a run-time error ended a run and killed the process
};

// A process runs a receiver's method (or its class's own code) on a stack of 8-byte
// slots that grows toward lower addresses, in runs of a bounded number of instructions.
// Processes are host objects: scripts hold them as native references.
class TProcess final : public THostObject {
public:
    // Makes a process on receiver for method: empty runs the receiver class's own code,
    // "constructor" / "destructor" its constructor / destructor (class code when it has
    // none), any other name the first method of that name. args are copied (Assign) into
    // the bottom frame. Raises "Method" + name + " is undefined." for a missing method and
    // the native-method message for a native one. The stack has DefaultStackSize bytes,
    // rounded up to whole slots and enlarged when the bottom frame would not fit with the
    // reserve every call keeps.
    static TProcess* Create(TfObject& receiver, std::span<const TValue> args = {}, std::string_view method = {});
    // The same for a method already found (null: the class's own code).
    static TProcess* CreateFor(TfObject& receiver, std::span<const TValue> args, TFunction* function);

    // Destroy(), then the record itself. While the process is running (a native freeing
    // the process that called it) or pinned, the stack waits for the run's end and the
    // record for the last of the run and the pin.
    static void Free(TProcess* process);

    // Host code that drives a process it made (evaluation) pins it, so that a script
    // freeing its own process cannot take the record from under the driver.
    void Pin() { ++m_pins; }
    void Unpin();

    ~TProcess() override;
    const char* hostClassName() const override { return "TProcess"; }

    // Executes until the process suspends, halts, errs or has used budget instructions (a
    // budget <= 0 means kRunBudget). A run-time error is shown with the trace, ends the run
    // and kills the process; it never leaves this call. A process that is already running
    // (further down the call chain) is not entered again. Running out of host memory inside
    // the run is reported as the run-time error "Out of memory.". When too many runs are
    // already nested (TRunNesting), raises "Stack Overflow." to the caller without running.
    void Run(std::int32_t budget = kRunBudget);

    // The instruction in progress completes and the run returns.
    void Suspend();
    void Halt();
    // Halts and releases every value on the stack once; a second call does nothing.
    void Kill();
    // Hands every value on the stack to the collector; nothing once killed.
    void Mark(ICollector& collector);
    // Kills and frees the stack (after the run, if the process is running).
    void Destroy();

    // One entry per frame, innermost first: the source file of the frame's class and the
    // source position of the instruction the frame is at.
    TTraceList Trace() const;
    // The debugger's view of the stack, frame by frame.
    void StackDump(std::vector<std::string>& lines) const;
    // The innermost frame's locals, one "name = value" line each (none for class code).
    void LocalsDump(std::vector<std::string>& lines) const;

    // Moves what is left of the current slice aside and zeroes the instruction counter, so
    // that the interpreter enters its trap before the next instruction; the trap gives the
    // instructions back (RequestTrap arms every running process this way).
    void ArmTrap() {
        m_trapSaved += m_avail;
        m_avail = 0;
    }
    // The process whose run was current when this one's run began; null outside a run.
    TProcess* outerRun() const { return m_outerRun; }

    bool suspended() const { return m_suspended; }
    bool halted() const { return m_halted; }
    bool killed() const { return m_killed; }
    bool running() const { return m_running; }
    TErrorState errorState() const { return m_errorState; }
    std::int32_t stackSize() const { return m_stackSize; }
    // The instruction counter: what is left of the slice, 0 while a trap is armed.
    std::int32_t avail() const { return m_avail; }
    std::int32_t slice() const { return m_slice; }
    // The slot holding the value the bottom frame returned; null until then.
    TValue* result() const { return m_result; }
    // The function the current frame runs; null for class code or without a frame.
    TFunction* currentFunction() const;
    // The code block the current frame runs (the function's, or the class's own code in
    // the bottom frame of a class-code process); null without a frame.
    const TCompiledInfo* currentCode() const;
    // The instruction the process executes next.
    const std::uint32_t* pc() const { return m_pc; }
    // The receiver's class: whose own code the bottom frame runs.
    TRTTI* cls() const { return m_class; }
    // The frame the process runs now; its caller() chain leads to the bottom frame. Null
    // without a frame. For the debugger's views of every frame.
    const TFrame* currentFrame() const { return m_bp; }
    // The stack top: the last slot in use.
    const TValue* stackTop() const { return m_sp; }

    // Whether cell lies in a process stack where no frame holds it any more: below its
    // owner's stack top, in a killed process's stack, or in a freed stack waiting for
    // reuse. A script can keep such an address ("y = i++" stores a reference to the local
    // i); reading through it must not see what later calls left there.
    static bool IsDeadStackCell(const TValue* cell);
    const std::array<std::int32_t, 3>& position() const { return m_position; }

private:
    friend void Execute(TProcess& process);
    friend struct TSlowPaths;

    TProcess() = default;
    // Gives the instructions a trap request moved aside back to the counter.
    void reclaimTrapBudget() {
        m_avail += m_trapSaved;
        m_trapSaved = 0;
    }
    void releaseStack();
    // Ends the run with a run-time error: the text with the trace, then the process dies.
    void endWithError(const std::string& text);
    // Calls visit(frame, top) for each frame from the current one to the bottom one; top is
    // the frame's topmost slot (SP for the current frame, the slot just above the inner
    // frame's receiver slot for the others), so the frame's own slots run from top up to
    // and including frame.locals(), then its receiver slot and the arguments below that.
    template <class Visit>
    void walkStack(Visit&& visit) const {
        TValue* top = m_sp;
        for (TFrame* frame = m_bp; frame != nullptr; frame = frame->caller()) {
            visit(*frame, top);
            top = frame->receiver() + 1;
        }
    }
    // Calls visit(value) for every value the stack holds, frame by frame (each frame's
    // slots from the top, the receiver, the arguments from the first), then the returned value.
    template <class Visit>
    void forEachValue(Visit&& visit) const {
        walkStack([&](TFrame& frame, TValue* top) {
            for (TValue* slot = top; slot <= frame.locals(); ++slot) visit(*slot);
            visit(*frame.receiver());
            for (std::int32_t i = 0; i < frame.argCount; ++i) visit(frame.argument(i));
        });
        if (m_result != nullptr) visit(*m_result);
    }

    std::int32_t m_stackSize = 0;
    std::int32_t m_avail = 0;
    std::int32_t m_slice = 0;
    // Instructions of the slice a trap request moved aside (see armTrap).
    std::int32_t m_trapSaved = 0;
    bool m_suspended = false;
    bool m_halted = false;
    bool m_killed = false;
    TErrorState m_errorState = TErrorState::None;
    bool m_running = false;
    bool m_destroyed = false;     // Destroy() has run (the stack may wait for the run's end)
    bool m_freePending = false;   // Free() was asked for during the run or while pinned
    std::int32_t m_pins = 0;
    TProcess* m_outerRun = nullptr;
    // The instruction a trap paused before, until it runs: a run that resumes there does
    // not count as arriving at a breakpoint again.
    const std::uint32_t* m_pausedAt = nullptr;
    // Registers. The interpreter keeps them in locals and writes them back before anything
    // that can raise, allocate or run another process.
    TFrame* m_bp = nullptr;
    TValue* m_sp = nullptr;
    TValue* m_this = nullptr;
    std::uint32_t* m_pc = nullptr;
    std::uint8_t* m_stackBase = nullptr;
    TValue* m_result = nullptr;
    std::array<std::int32_t, 3> m_position{};
    TRTTI* m_class = nullptr;  // the receiver's class: whose code the bottom frame runs
};

}  // namespace varno
