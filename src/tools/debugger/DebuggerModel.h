// TDebuggerModel: what the debugger window shows and does, without the pixels: the pause, stepping, breakpoints by line, the views.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Trap.h"
#include "tools/debugger/ScriptProfiler.h"

namespace varno {

class IClock;
class IDebugControl;
class IWindowChrome;
class TCompiledInfo;
class TRTTI;

using TLines = std::vector<std::string>;

// Source texts of classes, read once per pause or per step to another line.
class TSourceCache {
public:
    const std::string& of(const TRTTI& cls);
    void clear() { m_texts.clear(); }

private:
    std::map<const TRTTI*, std::string> m_texts;
};

// What the model needs from the window and the run. Every member may be left empty.
struct TDebuggerSetup {
    // The window: handles pending events and draws once; false when the program is asked
    // to close. Empty: no window; a pause is written out and execution goes on.
    std::function<bool()> pumpOnce;
    // Whether the window can run that loop now: not while it is drawing a frame (a pause
    // in a script that a window's handler started). Then the pause is written out as
    // without a window. Empty: always.
    std::function<bool()> windowFree;
    // Brings the debugger window up (a pause, a check line of the collector).
    std::function<void()> show;
    // The program is asked to close during a pause: it ends at once.
    std::function<void()> quit;
    // The time profiler's start and stop buttons.
    std::function<void()> profilerStart;
    std::function<void()> profilerStop;
    IClock* clock = nullptr;            // the script profiler's clock
    IDebugControl* debug = nullptr;     // the automatic-run check box
    IWindowChrome* chrome = nullptr;    // the "Stopping" caption
    std::function<void(const std::string&)> write;  // headless report lines; standard error when empty
};

// A breakpoint as a person sets it: a source file and a line.
struct TLineBreakpoint {
    std::string file;
    std::int32_t line = 0;
    // Where it was found: the class's dotted name and the statement's source offset (the
    // trap's breakpoint). Empty until a class of that file is loaded.
    std::vector<TBreakpoint> resolved;
};

// One frame of the paused process, innermost first.
struct TFrameView {
    std::string title;     // "Class.method  FILE:LINE"
    TLines variables;      // "this = …", the arguments and locals as "name = value"
};

// Installs itself as the interpreter's debugger while it lives.
class TDebuggerModel final : public IDebugger {
public:
    explicit TDebuggerModel(TDebuggerSetup setup);
    ~TDebuggerModel() override;
    TDebuggerModel(const TDebuggerModel&) = delete;
    TDebuggerModel& operator=(const TDebuggerModel&) = delete;

    // IDebugger.
    void pause(TProcess& process, TPauseReason reason) override;
    void sample(TProcess& process) override;
    void printed(std::string_view text) override;

    // The views (refreshed when a pause starts).
    bool paused() const { return m_paused != nullptr; }
    TProcess* pausedProcess() const { return m_paused; }
    const std::string& where() const { return m_where; }     // "breakpoint in Ship.move at Ship.varno:12"
    const TLines& listing() const { return m_listing; }       // the code from the current instruction on
    const TLines& stack() const { return m_stack; }           // the stack dump and "proc.sp =…"
    const std::vector<TFrameView>& frames() const { return m_frames; }
    const TLines& source() const { return m_source; }         // source lines around the current one
    const TLines& objects() const { return m_objects; }       // symbol dump, or the collector's check
    const TLines& resources() const { return m_resources; }   // names of the resource tree
    const std::string& console() const { return m_console; }
    std::string& breakField() { return m_breakField; }        // the run-until address, "$0000ffff"
    std::string& lineEdit() { return m_lineEdit; }            // the listing line last clicked

    // Commands. step, run and halt end a pause; outside one they act on the next run.
    void step();                         // one instruction
    void stepLine();                     // to the first statement of another source line
    void run();
    // Runs until the instruction at the address in the break field ("$" hexadecimal or
    // decimal); raises EVarno for any other text.
    void runUntil();
    void halt();                         // the paused (or current) process only
    void clickListing(std::size_t index);
    void collectGarbage();               // the GC button: check pass, then the sweep
    void showCode(std::string_view className, std::string_view method);
    void showEvalCache();
    void listResources();
    bool autoRun() const;
    void setAutoRun(bool on);
    void profilerStart();
    void profilerStop();
    TScriptProfiler& scriptProfiler() { return m_profiler; }

    // "FILE:LINE"; raises EVarno for a text of another form. Breakpoints of files whose
    // classes are not loaded yet wait; resolveBreakpoints (each idle pass) finds them.
    void addBreakpoint(std::string_view fileAndLine);
    void removeBreakpoint(std::size_t index);
    const std::vector<TLineBreakpoint>& breakpoints() const { return m_breakpoints; }
    void resolveBreakpoints();

private:
    void refresh(TProcess& process, TPauseReason reason);
    void report() const;
    void resume();
    bool keepGoing(TProcess& process);
    void writeLine(const std::string& line) const;

    TDebuggerSetup m_setup;
    IDebugger* m_previous = nullptr;
    TScriptProfiler m_profiler;
    TProcess* m_paused = nullptr;
    TPauseReason m_reason = TPauseReason::Stop;
    bool m_resume = false;
    std::string m_where;
    TLines m_listing;
    TLines m_stack;
    TLines m_source;
    TLines m_objects;
    TLines m_resources;
    std::vector<TFrameView> m_frames;
    std::string m_console;
    std::string m_breakField = "$0000ffff";
    std::string m_lineEdit = "Edit1";
    std::vector<TLineBreakpoint> m_breakpoints;
    // Running until an address, or stepping to another line: the trap steps instruction
    // by instruction and the pause decides whether this is the place.
    enum class TSeek { None, Address, Line };
    TSeek m_seek = TSeek::None;
    std::uint32_t m_seekAddress = 0;
    const TCompiledInfo* m_seekCode = nullptr;
    std::int32_t m_seekLine = 0;
    TSourceCache m_sources;
};

}  // namespace varno
