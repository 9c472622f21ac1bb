// Processes: creation with the bottom frame, the run loop with both budgets, halting and killing.
#include "runtime/Process.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "runtime/CaseFold.h"
#include "runtime/Function.h"
#include "runtime/Interpreter.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/RunNesting.h"
#include "runtime/RuntimeError.h"
#include "runtime/ScriptHeap.h"
#include "runtime/Trap.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// Releases a stack value while the stack is torn down: a count that goes negative there
// is logged, not raised, so that the rest of the stack is still released.
void ReleaseQuietly(const TValue& v) {
    try {
        Release(v);
    } catch (const EVarno& e) {
        Log(e.what());
    }
}

// Makes process the current one for a run, remembering the run it nests in (outer), and
// restores CurrentProcess and the running flag however the run ends.
class TRunScope {
public:
    TRunScope(TProcess* process, bool& running, TProcess*& outer)
        : m_saved(ProcessGlobals().currentProcess), m_running(running), m_outer(outer) {
        m_outer = m_saved;
        ProcessGlobals().currentProcess = process;
        m_running = true;
    }
    ~TRunScope() {
        ProcessGlobals().currentProcess = m_saved;
        m_running = false;
        m_outer = nullptr;
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TProcess* m_saved;
    bool& m_running;
    TProcess*& m_outer;
};

// Freed stacks wait here for the next process of the same size: creating a process (a
// destructor runs in one for every reused object that has a destructor) then costs no
// allocation and no clearing. Only the bottom frame is ever read before it is written,
// and creation writes all of it. Keeping them (up to kKeptBytes) also keeps a reference
// into a dead stack (a script may store one: "y = i++" stores the address of the local
// i) pointing into a block that is still a stack, so reading it can be answered exactly.
// The same part knows the processes that own a stack block, for IsDeadStackCell.
struct TStackCache final : TKernelPart {
    static constexpr std::size_t kKeptBytes = 4u << 20;
    std::vector<std::pair<std::size_t, std::uint8_t*>> blocks;
    std::size_t bytes = 0;
    std::vector<const TProcess*> owners;
    ~TStackCache() override {
        for (const auto& block : blocks) HeapFree(block.second);
    }
};
TStackCache& StackCache() { return Kernel().part<TStackCache>(); }

// A stack block of size bytes; its owner is registered by the caller.
std::uint8_t* TakeStack(TStackCache& cache, std::size_t size) {
    auto& blocks = cache.blocks;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->first == size) {
            std::uint8_t* block = it->second;
            cache.bytes -= size;
            blocks.erase(std::next(it).base());
            return block;
        }
    }
    return static_cast<std::uint8_t*>(HeapAlloc(size));
}

// Takes back process's stack block.
void GiveBackStack(std::uint8_t* block, std::size_t size, const TProcess* process) {
    if (block == nullptr) return;
    TStackCache& cache = StackCache();
    // The latest process is the likeliest to go first.
    auto& owners = cache.owners;
    for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
        if (*it == process) {
            owners.erase(std::next(it).base());
            break;
        }
    }
    if (cache.bytes + size <= TStackCache::kKeptBytes) {
        cache.blocks.emplace_back(size, block);
        cache.bytes += size;
    } else {
        HeapFree(block);
    }
}

bool Inside(const void* cell, const std::uint8_t* block, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(cell);
    return at >= block && at < block + size;
}

}  // namespace

TProcess* TProcess::Create(TfObject& receiver, std::span<const TValue> args, std::string_view method) {
    TRTTI* cls = receiver.rtti();
    TFunction* function = nullptr;
    if (method.empty()) {
        // the class's own code
    } else if (SameText(method, "constructor")) {
        function = cls->Constructor();
    } else if (SameText(method, "destructor")) {
        function = cls->Destructor();
    } else {
        function = cls->MethodByName(method);
        if (function == nullptr) throw ERuntimeError(GetMsg("Method") + std::string(method) + GetMsg(" is undefined."));
    }
    return CreateFor(receiver, args, function);
}

TProcess* TProcess::CreateFor(TfObject& receiver, std::span<const TValue> args, TFunction* function) {
    TRTTI* cls = receiver.rtti();
    if (function != nullptr && !function->isByteCode()) TSlowPaths::NativeNotInvocable(function->NameText());
    const TCompiledInfo* code = function != nullptr ? static_cast<TNormalFunction*>(function)->Code() : cls->Code();
    if (code == nullptr) {
        throw ERuntimeError(GetMsg("Class") + cls->Name() + GetMsg(" has no code to run."));
    }

    // The stack: whole slots, and room for the bottom frame with the reserve of a call.
    const auto argCount = static_cast<std::int32_t>(args.size());
    const std::int32_t locals =
        function != nullptr ? static_cast<TNormalFunction*>(function)->localCount() : 0;
    const std::int64_t wanted = (static_cast<std::int64_t>(ProcessGlobals().defaultStackSize) + 7) / 8 * 8;
    const std::int64_t needed =
        kBottomFrameBytes + 8 * static_cast<std::int64_t>(argCount) + 8 * static_cast<std::int64_t>(locals) +
        (kStackReserve + 7) / 8 * 8;
    const std::int64_t size = std::max(wanted, needed);
    if (size > INT32_MAX / 2) throw ERuntimeError(GetMsg("Stack Overflow."));

    TStackCache& cache = StackCache();
    auto* stack = TakeStack(cache, static_cast<std::size_t>(size));
    auto* process = new TProcess();
    cache.owners.push_back(process);
    process->m_stackSize = static_cast<std::int32_t>(size);
    process->m_stackBase = stack;
    process->m_class = cls;
    ++ProcessGlobals().processes;
    ++ProcessGlobals().stacks;

    // The bottom frame: receiver slot at the block's end, the arguments below it, then
    // the frame record.
    auto* end = reinterpret_cast<TValue*>(stack + size);
    TValue* receiverSlot = end - 1;
    *receiverSlot = TValue::Null();
    SetObject(*receiverSlot, &receiver);
    for (std::int32_t i = 0; i < argCount; ++i) {
        receiverSlot[-1 - i] = TValue::Null();
        Assign(receiverSlot[-1 - i], args[static_cast<std::size_t>(i)]);
    }
    auto* frame = reinterpret_cast<TFrame*>(reinterpret_cast<std::uint8_t*>(end) - 8 * argCount - kBottomFrameBytes);
    frame->function = function != nullptr ? function->ref() : kNullRef;
    frame->returnAddress = kNullRef;
    frame->argCount = argCount;
    frame->receiverSlot = RefOf(receiverSlot);
    frame->callerBase = kNullRef;
    frame->position[0] = frame->position[1] = frame->position[2] = 0;
    frame->local0 = TValue::Null();
    process->m_bp = frame;
    process->m_this = receiverSlot;
    process->m_sp = frame->locals() + 1;
    process->m_pc = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(code->code()));
    if (function != nullptr) {
        for (std::int32_t k = 0; k < locals; ++k) frame->local(k) = TValue::Null();
        process->m_sp = frame->locals() - (locals - 1);
    }
    return process;
}

void TProcess::Free(TProcess* process) {
    if (process == nullptr) return;
    if (process->m_running || process->m_pins > 0) {
        process->Destroy();
        process->m_freePending = true;
        return;
    }
    delete process;
}

void TProcess::Unpin() {
    if (--m_pins <= 0 && m_freePending && !m_running) delete this;
}

TProcess::~TProcess() { Destroy(); }

bool TProcess::IsDeadStackCell(const TValue* cell) {
    if (TKernel::current() == nullptr) return false;
    for (const TProcess* owner : StackCache().owners) {
        if (!Inside(cell, owner->m_stackBase, static_cast<std::size_t>(owner->m_stackSize))) continue;
        // Slots from the stack top to the block's end belong to frames; below it, none.
        return owner->m_killed || cell < owner->m_sp;
    }
    for (const auto& block : StackCache().blocks) {
        if (Inside(cell, block.second, block.first)) return true;
    }
    return false;
}

TFunction* TProcess::currentFunction() const {
    if (m_bp == nullptr || m_bp->function == kNullRef) return nullptr;
    return FromRef<TFunction>(m_bp->function);
}

void TProcess::Run(std::int32_t budget) {
    if (budget <= 0) budget = kRunBudget;
    if (m_bp == nullptr || m_halted || m_running) return;
    TProcessGlobals& globals = ProcessGlobals();
    {
        const TRunNesting nesting;  // raises "Stack Overflow." to the caller, before the run begins
        TRunScope scope(this, m_running, m_outerRun);
        m_suspended = false;
        try {
            // Slices of at most the debugger's step budget: when that runs out, the debugger
            // pauses between slices, and what it leaves in the step budget (one more
            // instruction, or none left) becomes the rest of this run's budget. Within a
            // slice, every time the interpreter's counter runs out the trap decides whether
            // it goes on: a request zeroed the counter, or the slice is used up.
            while (budget > 0 && !m_suspended && !m_halted) {
                m_avail = std::min(budget, globals.stepBudget);
                m_slice = m_avail;
                m_trapSaved = 0;
                if (globals.trapRequests != 0) ArmTrap();  // made while this process was not running
                do {
                    Execute(*this);
                } while (!m_halted && !m_suspended && TSlowPaths::Trap(*this));
                if (globals.stepBudget < kRunBudget) globals.stepBudget -= m_slice;
                budget -= m_slice;
                if (globals.stepBudget <= 0) {
                    DebuggerPause(*this);
                    if (globals.stepBudget < kRunBudget) budget = globals.stepBudget;
                }
            }
            if (budget <= 0) globals.preempted = true;
        } catch (const EVarno& e) {
            // The error ends this run only: the text with the trace, then the process dies.
            endWithError(e.what());
        } catch (const std::bad_alloc&) {
            // The host ran out of memory for something the script asked for: a run-time
            // error like any other, and the host goes on.
            endWithError(GetMsg("Out of memory."));
        }
    }
    if (m_destroyed && m_stackBase != nullptr) {
        GiveBackStack(m_stackBase, static_cast<std::size_t>(m_stackSize), this);
        m_stackBase = nullptr;
    }
    if (m_freePending && m_pins <= 0) delete this;
}

void TProcess::endWithError(const std::string& text) {
    const TTraceList trace = Trace();
    ErrorReport(text, &trace, true);
    m_errorState = TErrorState::RunTimeError;
    Kill();
}

// The instructions not executed leave the slice, including those a trap request moved aside.
void TProcess::Suspend() {
    m_suspended = true;
    m_slice -= m_avail + m_trapSaved;
    m_avail = 0;
    m_trapSaved = 0;
}

void TProcess::Halt() {
    m_halted = true;
    m_slice -= m_avail + m_trapSaved;
    m_avail = 0;
    m_trapSaved = 0;
}

void TProcess::Kill() {
    if (m_killed) return;
    Halt();
    releaseStack();
    m_killed = true;
}

void TProcess::releaseStack() {
    forEachValue([](TValue& v) { ReleaseQuietly(v); });
}

void TProcess::Mark(ICollector& collector) {
    if (m_killed) return;
    forEachValue([&](TValue& v) { collector.markValue(v); });
}

void TProcess::Destroy() {
    if (m_destroyed) return;
    Kill();
    m_destroyed = true;
    --ProcessGlobals().processes;
    --ProcessGlobals().stacks;
    if (!m_running) {
        GiveBackStack(m_stackBase, static_cast<std::size_t>(m_stackSize), this);
        m_stackBase = nullptr;
    }
}

void RunDestructor(TfObject& object) {
    TRunNesting::Check();  // no process is made for a run that could not begin
    TProcess* process = TProcess::CreateFor(object, {}, object.rtti()->Destructor());
    try {
        process->Run(kRunBudget);
    } catch (...) {
        TProcess::Free(process);
        throw;
    }
    TProcess::Free(process);
}

}  // namespace varno
