// TDebugRun: the debugger and the script profiler of a game run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/Interrupts.h"
#include "app/ToolsRun.h"
#include "graphics/platform/sdl2/SdlToolWindow.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "runtime/Clock.h"
#include "runtime/host/Host.h"
#include "tools/debugger/DebuggerModel.h"
#include "tools/imgui/DebuggerWindow.h"

namespace varno {

// The debugger of a run. With a window it has a top-level window of its own beside the
// game's (Window > Debugger, and every pause, which keeps both windows responsive in a
// nested loop of its own; its close box only hides it); headless it serves --break (each
// pause is written to standard error and the run goes on) and --profile (the script
// profiler runs from the first frame, its report is written when the run ends). Without
// either, a headless run keeps the plain pause.
class TDebugRun {
public:
    TDebugRun(const TCommandLine& line, const THost& host, TSdlWindow* window, TToolsRun* tools,
              const TInterruptGuard& interrupts);
    // The window outlives the debugger: its menus no longer reach it.
    ~TDebugRun();
    TDebugRun(const TDebugRun&) = delete;
    TDebugRun& operator=(const TDebugRun&) = delete;

    // Every idle pass: breakpoints in classes that a page has loaded since; the debugger's
    // window is drawn (the game's may stand still while its frames are held).
    void idlePass();

    // The end of the run: the profile's report.
    void finish();

private:
    // Opens the debugger's window; where no second window can be made, the debugger is
    // drawn among the game window's tool windows instead.
    void showWindow();

    TSteadyClock m_clock;
    TMenuActions* m_menus = nullptr;
    std::function<void()> m_previousDraw;
    std::optional<std::string> m_profileFile;
    std::unique_ptr<TDebuggerModel> m_model;
    std::unique_ptr<TDebuggerWindow> m_window;
    std::unique_ptr<TSdlToolWindow> m_tool;  // draws m_window: goes first
    bool m_embedded = false;
};

}  // namespace varno
