// TToolsRun: the tool windows of a windowed game run.
#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "runtime/host/Host.h"
#include "tools/HostTools.h"
#include "tools/imgui/ToolWindows.h"

namespace varno {

// The tools of a windowed run: the profiler (which replaces the headless one), the loader
// window, the About window and their Dear ImGui windows, drawn with the menus. A run of a
// fixed number of frames shows no splash, so that its pictures are the game's alone.
class TToolsRun {
public:
    TToolsRun(const TCommandLine& line, THost& host, TSdlWindow& window);
    THostTools& tools() { return *m_tools; }

    // Start-up is done: a page request queued while it ran is carried out.
    void startupDone();

private:
    bool m_newPageQueued = false;
    std::unique_ptr<THostTools> m_tools;
    std::unique_ptr<TToolWindows> m_windows;
};

}  // namespace varno
