// THostTools: the host's own tool windows of a run: the profiler, the loader window, OpenFile and the About window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/About.h"
#include "tools/FileOpener.h"
#include "tools/LoaderWindow.h"
#include "tools/TimeAnalyzer.h"
#include "tools/TimedSoundFeed.h"
#include "tools/ToolsChrome.h"

namespace varno {

class IClock;
class IDebugControl;
class IWindowChrome;
struct THost;

// What the run connects. Only clock and debug are required.
struct TToolsSetup {
    IClock* clock = nullptr;          // the host's clock: the profiler and the loader's timer
    IDebugControl* debug = nullptr;   // the automatic-run switch the loader turns on
    IWindowChrome* chrome = nullptr;  // the window's own chrome, passed on (may be null)
    std::function<bool()> startupFinished;                 // start-up complete (the ready flag)
    std::function<void(const std::string& path)> openPage;  // load a page file and start it
    TAboutSource about;                                     // the About window's data
};

// Owns the tools of one run. The loader window belongs to the tools, and the profiler is
// reached through it: install puts the profiler and the chrome into the host, so every
// instrumented section and every caption goes through here. The window layer
// (tools/imgui) draws what is open; headless nothing draws and the log carries captions
// and the loader's progress.
class THostTools {
public:
    explicit THostTools(TToolsSetup setup);
    THostTools(const THostTools&) = delete;
    THostTools& operator=(const THostTools&) = delete;

    // Makes the profiler and the chrome the host's.
    void install(THost& host);
    // Times the host's sound feed as the sound-fill section (once the sound is installed).
    void timeSound(THost& host);

    // The side duty of every log line and error report: one tick of the loader window.
    void onReport() { m_loader.tick(); }
    // Every idle pass: the loader window's 100 ms timer.
    void idlePass() { m_loader.timerPass(); }

    // Help > About..: gathers the window's data afresh and opens it.
    void openAbout();
    void closeAbout() { m_about.reset(); }
    const std::optional<TAboutInfo>& about() const { return m_about; }

    // Options > Profiler..: opens the result window (the measurement goes on).
    void openProfiler() { m_profiler.setResultsVisible(true); }

    TTimeAnalyzer& profiler() { return m_profiler; }
    TLoaderWindow& loader() { return m_loader; }
    TFileOpener& files() { return m_files; }
    TToolsChrome& chrome() { return m_chrome; }

private:
    TToolsSetup m_setup;
    TTimeAnalyzer m_profiler;
    TLoaderWindow m_loader;
    TToolsChrome m_chrome;
    TFileOpener m_files;
    std::unique_ptr<TTimedSoundFeed> m_timedSound;
    std::optional<TAboutInfo> m_about;
};

}  // namespace varno
