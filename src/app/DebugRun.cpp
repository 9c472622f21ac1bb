// The debugger and the script profiler of a game run, wired to the window's menus.
#include "app/DebugRun.h"

#include <cstdio>
#include <utility>

#include "base/Text.h"
#include "tools/TimeAnalyzer.h"

namespace varno {

TDebugRun::TDebugRun(const TCommandLine& line, const THost& host, TSdlWindow* window, TToolsRun* tools,
                     const TInterruptGuard& interrupts)
    : m_profileFile(line.profileFile) {
    if (window == nullptr && line.breakpoints.empty() && !line.profileFile) return;
    TDebuggerSetup setup;
    // Real time even when the frames run on a stepped clock.
    setup.clock = &m_clock;
    setup.debug = host.debug;
    setup.chrome = host.chrome;
    // A run of a fixed number of frames has no one to press a button: its pauses are
    // written out as headless.
    if (window != nullptr && !line.frames) {
        setup.windowFree = [window] { return !window->drawing(); };
        // SIGINT and SIGTERM end a pause as closing the window does.
        setup.pumpOnce = [this, window, &interrupts] {
            const bool open = window->pumpEvents();
            window->redraw();
            m_tool->redraw();
            window->waitForEvent(10);
            return open && !interrupts.interrupted();
        };
        setup.show = [this] { showWindow(); };
    }
    if (tools != nullptr) {
        TTimeAnalyzer& profiler = tools->tools().profiler();
        setup.profilerStart = [&profiler] { profiler.reset(); };
        setup.profilerStop = [&profiler] { profiler.showResults(); };
    }
    m_model = std::make_unique<TDebuggerModel>(std::move(setup));
    for (const std::string& point : line.breakpoints) m_model->addBreakpoint(point);
    if (window != nullptr) {
        m_window = std::make_unique<TDebuggerWindow>(*m_model, TDebuggerHost::OwnWindow);
        m_tool = std::make_unique<TSdlToolWindow>(*window, m_window->caption(), TSize{600, 560}, [this] {
            m_tool->setTitle(m_window->caption());
            m_window->draw();
        });
        m_menus = &window->menuActions();
        m_previousDraw = m_menus->drawTools;
        m_menus->debugger = [this] { showWindow(); };
        m_menus->drawTools = [this] {
            if (m_previousDraw) m_previousDraw();
            if (m_embedded) m_window->draw();
        };
    }
    if (m_profileFile) m_model->scriptProfiler().start();
}

TDebugRun::~TDebugRun() {
    if (m_menus == nullptr) return;
    m_menus->drawTools = std::move(m_previousDraw);
    m_menus->debugger = {};
}

void TDebugRun::idlePass() {
    if (m_model) m_model->resolveBreakpoints();
    if (m_tool) m_tool->redraw();
}

void TDebugRun::finish() {
    if (!m_model || !m_profileFile) return;
    TScriptProfiler& profiler = m_model->scriptProfiler();
    profiler.stop();
    std::FILE* out = std::fopen(m_profileFile->c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "varno: cannot write the profile to %s\n", m_profileFile->c_str());
        return;
    }
    const std::string report = SjisToUtf8(profiler.report());
    std::fwrite(report.data(), 1, report.size(), out);
    std::fclose(out);
}

void TDebugRun::showWindow() {
    if (m_tool->show()) return;
    m_embedded = true;
    m_window->setHost(TDebuggerHost::Floating);
    m_window->open();
}

}  // namespace varno
