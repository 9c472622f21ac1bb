// The tool windows of a windowed game run, wired to the menus.
#include "app/ToolsRun.h"

#include <string_view>
#include <utility>

#include "base/Path.h"
#include "base/Text.h"
#include "resources/SystemPath.h"
#include "resources/page/Page.h"
#include "resources/project/PrjManager.h"
#include "runtime/Log.h"
#include "startup/Boot.h"
#include "tools/Captions.h"

namespace varno {

TToolsRun::TToolsRun(const TCommandLine& line, THost& host, TSdlWindow& window) {
    TToolsSetup setup;
    setup.clock = host.clock;
    setup.debug = host.debug;
    setup.chrome = host.chrome;
    setup.startupFinished = [] { return Ready(); };
    setup.about.kernelHash = [] { return KernelHashCode(); };
    setup.about.programDir = [] { return HostPath(ProgramDirectory()); };
    setup.about.param = [](std::string_view name) { return PrjManager().GetParam(name); };
    setup.about.projectHash = [] { return PrjManager().ProjectHash(); };
    setup.openPage = [](const std::string& path) { OpenPage(path); };
    m_tools = std::make_unique<THostTools>(std::move(setup));
    m_tools->install(host);
    InstallImGuiJapaneseFont();
    m_windows = std::make_unique<TToolWindows>(*m_tools);
    TMenuActions& menus = window.menuActions();
    menus.drawTools = [this] { m_windows->draw(); };
    menus.about = [this] { m_tools->openAbout(); };
    menus.profiler = [this] { m_tools->openProfiler(); };
    // The menus read the main window's captions of the message file (English until
    // start-up has localized the windows).
    menus.menuText = [](std::string_view caption) {
        return SjisToUtf8(MenuLabel(Captions().text(TCaptionWindow::Main, caption)));
    };
    menus.openPage = [this] { m_tools->files().openFile(); };
    // A new page asked for while the system starts is queued as "##NewPage" and asked
    // for once start-up is done.
    menus.newPage = [this] {
        if (Ready()) m_tools->files().newFile();
        else m_newPageQueued = true;
    };
    if (!line.frames) m_tools->loader().show();
}

void TToolsRun::startupDone() {
    if (std::exchange(m_newPageQueued, false)) m_tools->files().newFile();
}

}  // namespace varno
