// The debugger's model: the pause and its nested loop, stepping by instruction and by line, run-until, breakpoints by line, the views.
#include "tools/debugger/DebuggerModel.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "base/Error.h"
#include "compiler/Listing.h"
#include "runtime/Collector.h"
#include "runtime/CompiledInfo.h"
#include "runtime/Eval.h"
#include "runtime/Frame.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/ValueOps.h"
#include "runtime/host/DebugControl.h"
#include "runtime/host/WindowChrome.h"
#include "tools/debugger/SourceMap.h"

namespace varno {
namespace {

constexpr std::size_t kConsoleBytes = 64 * 1024;
constexpr std::int32_t kSourceContext = 3;  // lines shown before and after the current one

// Byte offset of pc from the start of the block's code, e.g. a pc 12 bytes past code() gives 12;
// callers check InBlock first, so pc lies inside the block.
std::uint32_t CodeOffset(const TCompiledInfo& code, const std::uint32_t* pc) {
    return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(pc) - code.code());
}

// True only when both pointers are set and pc's byte address lies in the half-open range from
// code() to code() plus size(), so a pc at the very end counts as outside.
bool InBlock(const TCompiledInfo* code, const std::uint32_t* pc) {
    if (code == nullptr || pc == nullptr) return false;
    const auto* at = reinterpret_cast<const std::uint8_t*>(pc);
    return at >= code->code() && at < code->code() + code->size();
}

// The code a frame runs: its function's, or the class's own code in a bottom frame.
const TCompiledInfo* FrameCode(const TFrame& frame, const TProcess& process, const TFunction*& function) {
    // A frame without a function reference is the bottom frame and runs the class's own code; a
    // function that is not bytecode has no block, so null comes back while function stays set for
    // naming the frame.
    function = frame.function != kNullRef ? FromRef<TFunction>(frame.function) : nullptr;
    if (function != nullptr) {
        return function->isByteCode() ? static_cast<const TNormalFunction*>(function)->Code() : nullptr;
    }
    return process.cls() != nullptr ? process.cls()->Code() : nullptr;
}

// "FILE:LINE" of the statement at pc, or the block's own position text without a source.
std::string Location(const TCompiledInfo& code, const std::uint32_t* pc, TSourceCache& sources,
                     std::int32_t* lineOut = nullptr) {
    // The source path sets lineOut only when it finds a line, and leaves it untouched on the
    // fallback, so callers preset it to -1.
    const TRTTI* cls = code.cls();
    const std::int32_t offset = SourceOffsetAt(code, pc);
    if (cls != nullptr && offset >= 0) {
        const std::string& source = sources.of(*cls);
        // An empty source text counts as no source and falls through to the block's position text.
        if (!source.empty()) {
            const std::int32_t line = LineOf(source, offset);
            if (lineOut != nullptr) *lineOut = line;
            return cls->Src() + ":" + std::to_string(line);
        }
    }
    return SourcePosition(code, reinterpret_cast<const std::uint8_t*>(pc) + 1);
}

// A leading "$" selects hexadecimal, so "$ff" and "255" both give 255; empty text, a lone "$",
// trailing characters or a value beyond 32 bits raise EVarno.
std::uint32_t ParseAddress(std::string_view text) {
    std::uint32_t value = 0;
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        base = 16;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
    // text.empty() is tested after the prefix is removed, which rejects a lone "$"; from_chars
    // reports an error for values that overflow 32 bits.
    if (text.empty() || error != std::errc() || ptr != end) {
        throw EVarno("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

// Whether the process is at the first instruction that carries its statement's source point.
bool FirstOfStatement(const TProcess& process) {
    // No code, or a pc outside the block, counts as a statement start, so a breakpoint there is
    // never treated as a repeat.
    const TCompiledInfo* code = process.currentCode();
    if (!InBlock(code, process.pc())) return true;
    const std::uint32_t at = CodeOffset(*code, process.pc());
    const auto& points = code->symbols().points;
    // Finds the point recorded at exactly this offset; an earlier offset carrying the same text
    // makes it a repeat, and an offset with no point at all counts as a first.
    for (const TSourcePoint& point : points) {
        if (point.offset != at) continue;
        for (const TSourcePoint& earlier : points) {
            if (earlier.offset < at && earlier.text == point.text) return false;
        }
        return true;
    }
    return true;
}

}  // namespace

// Each class's source is read once through ClassSource and kept until clear; the returned
// reference holds until then because map nodes do not move.
const std::string& TSourceCache::of(const TRTTI& cls) {
    auto found = m_texts.find(&cls);
    if (found == m_texts.end()) found = m_texts.emplace(&cls, ClassSource(cls)).first;
    return found->second;
}

// The debugger installed before is kept so the destructor can put it back; m_profiler can use
// m_setup.clock because m_setup is declared before it.
TDebuggerModel::TDebuggerModel(TDebuggerSetup setup) : m_setup(std::move(setup)), m_profiler(m_setup.clock) {
    m_previous = ProcessGlobals().debugger;
    ProcessGlobals().debugger = this;
}

// A pending step trap is cleared only while a seek is active, and the previous debugger is
// restored only if this one is still installed and a kernel still exists.
TDebuggerModel::~TDebuggerModel() {
    m_profiler.stop();
    if (m_seek != TSeek::None) ClearTrap(TTrapRequest::Step);
    for (const TLineBreakpoint& point : m_breakpoints) {
        for (const TBreakpoint& at : point.resolved) ClearBreakpoint(at);
    }
    if (TKernel::current() != nullptr && ProcessGlobals().debugger == this) ProcessGlobals().debugger = m_previous;
}

void TDebuggerModel::writeLine(const std::string& line) const {
    if (m_setup.write) {
        m_setup.write(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Called only during a seek; true means the trap should step again. For an address seek the pc's
// reference is compared with the target, and a null pc keeps going.
bool TDebuggerModel::keepGoing(TProcess& process) {
    const std::uint32_t* pc = process.pc();
    if (m_seek == TSeek::Address) return pc == nullptr || RefOf(pc) != m_seekAddress;
    // A line step ends at the first statement of another line (or of other code).
    const TCompiledInfo* code = process.currentCode();
    // Instructions in the middle of a statement never end a line step.
    if (code == nullptr || !BeginsStatement(*code, pc)) return true;
    // Reaching a statement of other code, such as a call or return, ends the step whatever its
    // line.
    if (code != m_seekCode) return false;
    std::int32_t line = -1;
    Location(*code, pc, m_sources, &line);
    // Without source, stepLine stored the starting statement's source offset, so stepping goes on
    // while that offset repeats.
    if (line < 0) return SourceOffsetAt(*code, pc) == m_seekLine;  // no source: by statement
    return line == m_seekLine;
}

void TDebuggerModel::pause(TProcess& process, TPauseReason reason) {
    // A statement's source point may be recorded again inside it (before a call): only
    // its first instruction is the statement's start.
    const bool repeated = reason == TPauseReason::Breakpoint && !FirstOfStatement(process);
    if (m_seek != TSeek::None) {
        // A trap step by step (a repeated point takes the step request with it).
        if ((reason == TPauseReason::Step || repeated) && keepGoing(process)) {
            RequestTrap(TTrapRequest::Step);
            return;
        }
        // The seek is over, either at its target or because another reason such as a breakpoint
        // stopped it first.
        m_seek = TSeek::None;
        m_sources.clear();
    } else if (repeated) {
        return;
    }
    refresh(process, reason);
    // An empty pumpOnce means no window; a windowFree that returns false means the window is busy
    // drawing a frame.
    if (!m_setup.pumpOnce || (m_setup.windowFree && !m_setup.windowFree())) {
        // No window: the pause is written out and execution goes on.
        report();
        // A step-budget pause refills the budget, so a run without a window is not paused again
        // after each instruction.
        if (reason == TPauseReason::StepBudget) ProcessGlobals().stepBudget = kRunBudget;
        return;
    }
    // State read by the commands (step, run, halt) that the window's handlers call from inside the
    // loop below.
    m_paused = &process;
    m_reason = reason;
    m_resume = false;
    if (m_setup.chrome != nullptr) m_setup.chrome->setCaption(TWindowKind::Debugger, GetMsg("Stopping"));
    if (m_setup.show) m_setup.show();
    // The window stays responsive: events are handled and the windows drawn until a button
    // lets the process go on.
    while (!m_resume) {
        // A step-budget pause also ends once anything makes the budget positive again.
        if (reason == TPauseReason::StepBudget && ProcessGlobals().stepBudget > 0) break;
        if (!m_setup.pumpOnce()) {
            // Asked to close: the process ends here, and the program with it.
            process.Halt();
            if (reason == TPauseReason::StepBudget) ProcessGlobals().stepBudget = kRunBudget;
            if (m_setup.quit) m_setup.quit();
            break;
        }
    }
    // The caption is cleared whichever way the loop ended.
    if (m_setup.chrome != nullptr) m_setup.chrome->setCaption(TWindowKind::Debugger, "");
    m_paused = nullptr;
}

// Every view is rebuilt from scratch, and source texts are read afresh for each pause.
void TDebuggerModel::refresh(TProcess& process, TPauseReason reason) {
    m_sources.clear();
    const std::uint32_t* pc = process.pc();
    const TCompiledInfo* code = process.currentCode();
    // For example "breakpoint in Ship.move", then " at Ship.varno:12" when the pc lies in the
    // block.
    m_where = std::string(PauseReasonText(reason)) + " in " + CodeName(process.currentFunction(), process.cls());
    std::int32_t line = -1;
    if (InBlock(code, pc)) m_where += " at " + Location(*code, pc, m_sources, &line);

    m_listing.clear();
    if (InBlock(code, pc)) {
        try {
            // The listing starts at the current instruction's offset; a listing error becomes a
            // single line instead of ending the refresh.
            Listing(*code, m_listing, CodeOffset(*code, pc));
        } catch (const EVarno& e) {
            m_listing.emplace_back(e.what());
        }
    }
    m_stack.clear();
    process.StackDump(m_stack);
    // The reference of the stack top, or 0 when the process has none.
    m_stack.push_back("proc.sp =" + std::to_string(process.stackTop() != nullptr ? RefOf(process.stackTop()) : 0));

    m_source.clear();
    // line is positive only when Location found source text, which also means code is not null;
    // the excerpt runs kSourceContext lines to each side with the current line marked.
    if (line > 0 && code->cls() != nullptr) {
        m_source = SourceExcerpt(m_sources.of(*code->cls()), line - kSourceContext, line + kSourceContext, line);
    }

    // Every frame with its receiver, arguments and locals by name.
    m_frames.clear();
    // A killed process keeps the other views but shows no frames.
    if (process.killed()) return;
    // The innermost frame is placed by the process's pc, each outer frame by the return address of
    // the frame it called (set at the end of the loop).
    const std::uint32_t* framePc = pc;
    for (const TFrame* frame = process.currentFrame(); frame != nullptr; frame = frame->caller()) {
        const TFunction* function = nullptr;
        const TCompiledInfo* frameCode = FrameCode(*frame, process, function);
        TFrameView view;
        view.title = CodeName(function, process.cls());
        if (InBlock(frameCode, framePc)) view.title += "  " + Location(*frameCode, framePc, m_sources);
        view.variables.push_back("this = " + ToText(*frame->receiver()));
        // The receiver's members, by name.
        if (const TValue& self = *frame->receiver(); self.tag == tvObject) {
            const TfObject& o = *AsObject(self);
            const TRTTI* cls = o.refCount >= 0 ? o.rtti() : nullptr;
            const int members = cls != nullptr && cls->InstanceSize() >= 0
                                    ? static_cast<int>((cls->InstanceSize() - static_cast<std::int32_t>(sizeof(TfObject))) /
                                                       static_cast<std::int32_t>(sizeof(TValue)))
                                    : 0;
            for (int i = 0; i < members && i < cls->Members().count(); ++i) {
                view.variables.push_back("this." + cls->Members().nameAt(i) + " = " + ToText(o.members()[i]));
            }
        }
        const auto* normal = function != nullptr && function->isByteCode() ? static_cast<const TNormalFunction*>(function)
                                                                          : nullptr;
        for (std::int32_t i = 0; i < frame->argCount; ++i) {
            const auto index = static_cast<std::size_t>(i);
            // Names come from the function's argument list; arguments beyond it, or of a function
            // that is not bytecode, show as "arg" plus the index, e.g. arg2.
            const std::string name = normal != nullptr && index < normal->Arguments().size()
                                         ? normal->Arguments()[index]
                                         : "arg" + std::to_string(i);
            view.variables.push_back(name + " = " + ToText(frame->argument(i)));
        }
        if (normal != nullptr) {
            auto* writable = const_cast<TFrame*>(frame);
            for (std::size_t k = 0; k < normal->Locals().size(); ++k) {
                view.variables.push_back(normal->Locals()[k] + " = " +
                                         ToText(writable->local(static_cast<std::int32_t>(k))));
            }
        }
        m_frames.push_back(std::move(view));
        // A null return address makes InBlock fail, so the caller's title gets no location.
        framePc = frame->returnAddress != kNullRef ? FromRef<std::uint32_t>(frame->returnAddress) : nullptr;
    }
}

void TDebuggerModel::report() const {
    writeLine("debugger pause: " + m_where);
    if (!m_source.empty()) {
        writeLine("source:");
        for (const std::string& line : m_source) writeLine("  " + line);
    }
    writeLine("listing:");
    // The written report shows at most the first six listing lines.
    for (std::size_t i = 0; i < m_listing.size() && i < 6; ++i) writeLine("  " + m_listing[i]);
    writeLine("stack:");
    for (const std::string& line : m_stack) writeLine("  " + line);
    writeLine("frames:");
    for (const TFrameView& frame : m_frames) {
        writeLine("  " + frame.title);
        for (const std::string& variable : frame.variables) writeLine("    " + variable);
    }
}

void TDebuggerModel::sample(TProcess& process) { m_profiler.sample(process); }

// Each printed text becomes one line; when the console passes 65536 bytes the oldest are dropped,
// e.g. at 65600 bytes the first 64 go.
void TDebuggerModel::printed(std::string_view text) {
    m_console += text;
    m_console += '\n';
    if (m_console.size() > kConsoleBytes) m_console.erase(0, m_console.size() - kConsoleBytes);
}

void TDebuggerModel::resume() { m_resume = true; }

// A trap pause is continued by a step trap; a step-budget pause, or no pause, by a budget of one
// instruction. The seek is reset without clearing its trap.
void TDebuggerModel::step() {
    m_seek = TSeek::None;
    if (paused() && m_reason != TPauseReason::StepBudget) {
        RequestTrap(TTrapRequest::Step);
    } else {
        // The step budget: one instruction, then the pause (again).
        ProcessGlobals().stepBudget = 1;
    }
    resume();
}

// Only while paused; with no current code it falls back to a single-instruction step.
void TDebuggerModel::stepLine() {
    if (!paused()) return;
    const TCompiledInfo* code = m_paused->currentCode();
    if (code == nullptr) {
        step();
        return;
    }
    std::int32_t line = -1;
    Location(*code, m_paused->pc(), m_sources, &line);
    m_seek = TSeek::Line;
    m_seekCode = code;
    m_seekLine = line >= 0 ? line : SourceOffsetAt(*code, m_paused->pc());
    // The budget is refilled so that only the step trap decides where the line step ends.
    if (m_reason == TPauseReason::StepBudget) ProcessGlobals().stepBudget = kRunBudget;
    RequestTrap(TTrapRequest::Step);
    resume();
}

// Cancels any seek and its pending trap, then lets the process run with the full budget.
void TDebuggerModel::run() {
    if (m_seek != TSeek::None) ClearTrap(TTrapRequest::Step);
    m_seek = TSeek::None;
    ProcessGlobals().stepBudget = kRunBudget;
    resume();
}

// The address is parsed first, so a bad break field throws before any state changes.
void TDebuggerModel::runUntil() {
    m_seekAddress = ParseAddress(m_breakField);
    m_seek = TSeek::Address;
    if (m_reason == TPauseReason::StepBudget || !paused()) ProcessGlobals().stepBudget = kRunBudget;
    RequestTrap(TTrapRequest::Step);
    resume();
}

// The paused process is halted, otherwise the current one; outside a trap pause the budget becomes
// a single instruction.
void TDebuggerModel::halt() {
    if (m_seek != TSeek::None) ClearTrap(TTrapRequest::Step);
    m_seek = TSeek::None;
    TProcess* process = m_paused != nullptr ? m_paused : CurrentProcess();
    if (process != nullptr) process->Halt();
    if (!paused() || m_reason == TPauseReason::StepBudget) ProcessGlobals().stepBudget = 1;
    resume();
}

// The break field becomes "$" plus the clicked line's first eight characters, fewer when the line
// is shorter.
void TDebuggerModel::clickListing(std::size_t index) {
    if (index >= m_listing.size()) return;
    m_lineEdit = m_listing[index];
    m_breakField = "$" + m_lineEdit.substr(0, 8);
}

void TDebuggerModel::collectGarbage() {
    m_objects.clear();
    // In the middle of a run, values the paused instruction holds outside the stack would
    // be invisible to marking: the collection waits for the run to end.
    if (paused() || CurrentProcess() != nullptr) {
        m_objects.emplace_back("GC: not while a process runs; press Run first");
        return;
    }
    // Without a root process there is nothing to collect.
    if (Kernel().rootProcess() == nullptr) return;
    // Each check line is kept and the window brought up at once; the statistics line is appended
    // after the collection.
    CollectWithCheck([this](const std::string& line) {
        m_objects.push_back(line);
        if (m_setup.show) m_setup.show();
    });
    m_objects.push_back(StatisticsLine(CurrentStatistics()));
}

// An unknown class or a missing block leaves the views untouched; a missing or non-bytecode method
// falls back to the class's own code.
void TDebuggerModel::showCode(std::string_view className, std::string_view method) {
    TRTTI* cls = FindClass(className);
    if (cls == nullptr) return;
    const TFunction* function = cls->MethodByName(method);
    const TCompiledInfo* code = function != nullptr && function->isByteCode()
                                    ? static_cast<const TNormalFunction*>(function)->Code()
                                    : cls->Code();
    if (code == nullptr) return;
    try {
        Listing(*code, m_listing, 0);
    } catch (const EVarno& e) {
        m_listing.emplace_back(e.what());
    }
    m_objects.clear();
    Dump(*code, m_objects);
}

void TDebuggerModel::showEvalCache() {
    // Each evaluation compiles a class of its own and drops it afterwards: the cache holds
    // the count of evaluations so far.
    m_listing.clear();
    m_listing.push_back("evaluations so far: " + std::to_string(EvalCount()));
}

void TDebuggerModel::listResources() {
    m_resources.clear();
    // Names are collected from the tree's root, starting with an empty prefix.
    if (TResource* root = RootResource()) root->ListNames(m_resources, "");
}

bool TDebuggerModel::autoRun() const { return m_setup.debug != nullptr && m_setup.debug->autoRun(); }

void TDebuggerModel::setAutoRun(bool on) {
    if (m_setup.debug != nullptr) m_setup.debug->setAutoRun(on);
}

void TDebuggerModel::profilerStart() {
    if (m_setup.profilerStart) m_setup.profilerStart();
}

void TDebuggerModel::profilerStop() {
    if (m_setup.profilerStop) m_setup.profilerStop();
}

// The last colon splits file from line, so "a:b:12" gives file "a:b"; the rest must be a decimal
// of 1 or more, so "x:0", ":5" and "x:12a" raise EVarno.
void TDebuggerModel::addBreakpoint(std::string_view fileAndLine) {
    const std::size_t colon = fileAndLine.rfind(':');
    std::int32_t line = 0;
    if (colon != std::string_view::npos && colon > 0) {
        const std::string_view digits = fileAndLine.substr(colon + 1);
        const char* end = digits.data() + digits.size();
        const auto [ptr, error] = std::from_chars(digits.data(), end, line);
        if (error != std::errc() || ptr != end) line = 0;
    }
    if (line <= 0) throw EVarno("A breakpoint is written FILE:LINE (a line from 1 on): " + std::string(fileAndLine));
    // Stored with no resolution, then resolved at once if a class of that file is already loaded.
    m_breakpoints.push_back(TLineBreakpoint{std::string(fileAndLine.substr(0, colon)), line, {}});
    resolveBreakpoints();
}

// An index out of range is ignored; the breakpoint's trap points are cleared before it is erased.
void TDebuggerModel::removeBreakpoint(std::size_t index) {
    if (index >= m_breakpoints.size()) return;
    for (const TBreakpoint& at : m_breakpoints[index].resolved) ClearBreakpoint(at);
    m_breakpoints.erase(m_breakpoints.begin() + static_cast<std::ptrdiff_t>(index));
}

void TDebuggerModel::resolveBreakpoints() {
    // Returns early when every breakpoint is resolved or there is no resource tree.
    bool pending = false;
    for (const TLineBreakpoint& point : m_breakpoints) pending = pending || point.resolved.empty();
    TResource* root = RootResource();
    if (!pending || root == nullptr) return;

    class TFinder final : public TResourceIterator {
    public:
        explicit TFinder(std::vector<TLineBreakpoint>& points) : m_points(points) {}
        // Only compiled classes count; the first class of a matching file that has a statement on
        // the line resolves the breakpoint, and later classes skip it because resolved is no
        // longer empty.
        void Visit(TResource& node) override {
            auto* cls = dynamic_cast<TRTTI*>(&node);
            if (cls == nullptr || !cls->Compiled()) return;
            for (TLineBreakpoint& point : m_points) {
                if (!point.resolved.empty() || !SameSourceFile(point.file, *cls)) continue;
                const std::int32_t offset = StatementOffsetOnLine(*cls, ClassSource(*cls), point.line);
                // No statement on that line in this class: the breakpoint stays pending for
                // another class or a later pass.
                if (offset < 0) continue;
                TBreakpoint at{FullName(*cls), offset};
                SetBreakpoint(at);
                point.resolved.push_back(std::move(at));
            }
        }

    private:
        std::vector<TLineBreakpoint>& m_points;
    };
    TFinder finder(m_breakpoints);
    root->ForEach(finder);
}

}  // namespace varno
