// The default mode: boot the kernel, compose the host and run the frame loop until the run ends.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/IdleLoop.h"
#include "app/Modes.h"
#include "app/ScriptClass.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "base/Path.h"
#include "base/Text.h"
#include "graphics/draw/FontRasterizer.h"
#include "graphics/image/ImageFile.h"
#include "graphics/platform/sdl2/SdlInput.h"
#include "graphics/platform/sdl2/SdlMessageBox.h"
#include "graphics/platform/sdl2/SdlToolWindow.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "graphics/screen/GameScreen.h"
#include "resources/SystemPath.h"
#include "resources/page/Page.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "resources/project/ProjectPageSwitch.h"
#include "resources/project/StartupPage.h"
#include "runtime/NativeContract.h"
#include "runtime/FrameLoop.h"
#include "runtime/Log.h"
#include "runtime/Kernel.h"
#include "runtime/ProcessFrameHost.h"
#include "runtime/Upcalls.h"
#include "runtime/host/headless/HeadlessHost.h"
#include "runtime/input/Keyboard.h"
#include "services/dialogs/Dialogs.h"
#include "services/dialogs/imgui/DialogWindows.h"
#include "services/input/InputScript.h"
#include "services/replay/ReadWatch.h"
#include "services/replay/ReplaySession.h"
#include "services/reload/ClassReloader.h"
#include "services/reload/InotifyWatcher.h"
#include "sound/SoundLayer.h"
#include "startup/Boot.h"
#include "startup/Directories.h"
#include "startup/Settings.h"
#include "startup/SystemNatives.h"
#include "tools/Captions.h"
#include "tools/HostTools.h"
#include "tools/debugger/DebuggerModel.h"
#include "tools/imgui/DebuggerWindow.h"
#include "tools/imgui/ToolWindows.h"

namespace varno {
namespace {

// Runs a function when the scope ends, however it ends.
class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> done) : m_done(std::move(done)) {}
    ~TScopeExit() { m_done(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    std::function<void()> m_done;
};

// Set by SIGINT and SIGTERM while the game runs. A signal handler can reach nothing but
// a flag of its own, so this one is process-wide.
volatile std::sig_atomic_t s_interrupted = 0;

extern "C" void onInterrupt(int) { s_interrupted = 1; }

// Ends the run cleanly on SIGINT and SIGTERM while it lives; the handlers before are put
// back after, so that an interrupt during the shutdown that follows acts as usual.
class TInterruptGuard {
public:
    TInterruptGuard() {
        s_interrupted = 0;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~TInterruptGuard() {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

    bool interrupted() const { return s_interrupted != 0; }

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

// Makes host the kernel context's platform for the length of a run and connects the layers
// that ask it, and disconnects them after: message boxes, the keyboard, and the
// frame-rate native.
class THostWiring {
public:
    THostWiring(const THost& host, TFrameLoop& loop) : m_messages(*host.messageBox) {
        Kernel().setHost(host);
        TKeyboard& keyboard = Keyboard();
        keyboard.setSource(&host.input->keys());
        IScreen* screen = host.screen;
        keyboard.windowActive = [screen] { return screen->applicationActive(); };
        // A frame rate set before the loop existed (during boot) carries over.
        TSystemHost& system = SystemHost();
        loop.setFrameRate(system.framePeriod, system.frameSkipCap);
        system.frameLoop = &loop;
    }
    ~THostWiring() {
        SystemHost().frameLoop = nullptr;
        Keyboard().windowActive = {};
        Keyboard().setSource(nullptr);
        Kernel().setHost({});
    }
    THostWiring(const THostWiring&) = delete;
    THostWiring& operator=(const THostWiring&) = delete;

private:
    TMessageBoxScope m_messages;
};

// The duties of every log line while the screen is up: the busy mark blinks (once a page
// load has started it) and, during start-up, the window stays responsive.
class TScreenDuties final : public IReportDuties {
public:
    TScreenDuties(TGameScreen& screen, TSdlWindow* window) : m_screen(screen), m_window(window) {
        m_previous = Kernel().reportDuties();
        Kernel().setReportDuties(this);
    }
    ~TScreenDuties() override { Kernel().setReportDuties(m_previous); }
    TScreenDuties(const TScreenDuties&) = delete;
    TScreenDuties& operator=(const TScreenDuties&) = delete;

    // From here on every log line also keeps the music going.
    void soundInstalled() { m_sound = true; }
    // Every log line also ticks the loader window (its progress during start-up).
    void setTools(THostTools* tools) { m_tools = tools; }

    void onReport() override {
        if (m_sound) FeedSound();
        m_screen.busyTick(false);
        if (m_tools != nullptr) m_tools->onReport();
        if (m_window != nullptr && !Kernel().ready()) m_window->pumpEvents();
    }

private:
    TGameScreen& m_screen;
    TSdlWindow* m_window;
    THostTools* m_tools = nullptr;
    IReportDuties* m_previous = nullptr;
    bool m_sound = false;
};

// The window, or none when the run is headless or no window can be opened (the run then
// goes on headless, with a warning).
std::unique_ptr<TSdlWindow> OpenWindow(const TCommandLine& line) {
    if (line.headless) return nullptr;
    try {
        return std::make_unique<TSdlWindow>(line.fullScreen);
    } catch (const EVarno& e) {
        std::fprintf(stderr, "varno: %s; running headless\n", SjisToUtf8(e.what()).c_str());
        return nullptr;
    }
}

// Writes the picture the run ended with: the window's as presented, or headless the
// screen's client area, which is what the window shows of it.
void WriteScreenshot(const std::string& file, TSdlWindow* window, const TGameScreen& screen) {
    WritePngFile(file, window != nullptr ? window->presentedPixels() : screen.shownPixels());
}

// The tools of a windowed run: the profiler (which replaces the headless one), the loader
// window, the About window and their Dear ImGui windows, drawn with the menus. A run of a
// fixed number of frames shows no splash, so that its pictures are the game's alone.
class TToolsRun {
public:
    TToolsRun(const TCommandLine& line, THost& host, TSdlWindow& window) {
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
    THostTools& tools() { return *m_tools; }

    // Start-up is done: a page request queued while it ran is carried out.
    void startupDone() {
        if (std::exchange(m_newPageQueued, false)) m_tools->files().newFile();
    }

private:
    bool m_newPageQueued = false;
    std::unique_ptr<THostTools> m_tools;
    std::unique_ptr<TToolWindows> m_windows;
};

// The debugger of a run. With a window it has a top-level window of its own beside the
// game's (Window > Debugger, and every pause, which keeps both windows responsive in a
// nested loop of its own; its close box only hides it); headless it serves --break (each
// pause is written to standard error and the run goes on) and --profile (the script
// profiler runs from the first frame, its report is written when the run ends). Without
// either, a headless run keeps the plain pause.
class TDebugRun {
public:
    TDebugRun(const TCommandLine& line, const THost& host, TSdlWindow* window, TToolsRun* tools,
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
    // The window outlives the debugger: its menus no longer reach it.
    ~TDebugRun() {
        if (m_menus == nullptr) return;
        m_menus->drawTools = std::move(m_previousDraw);
        m_menus->debugger = {};
    }
    TDebugRun(const TDebugRun&) = delete;
    TDebugRun& operator=(const TDebugRun&) = delete;

    // Every idle pass: breakpoints in classes that a page has loaded since; the debugger's
    // window is drawn (the game's may stand still while its frames are held).
    void idlePass() {
        if (m_model) m_model->resolveBreakpoints();
        if (m_tool) m_tool->redraw();
    }

    // The end of the run: the profile's report.
    void finish() {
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

private:
    // Opens the debugger's window; where no second window can be made, the debugger is
    // drawn among the game window's tool windows instead.
    void showWindow() {
        if (m_tool->show()) return;
        m_embedded = true;
        m_window->setHost(TDebuggerHost::Floating);
        m_window->open();
    }

    TSteadyClock m_clock;
    TMenuActions* m_menus = nullptr;
    std::function<void()> m_previousDraw;
    std::optional<std::string> m_profileFile;
    std::unique_ptr<TDebuggerModel> m_model;
    std::unique_ptr<TDebuggerWindow> m_window;
    std::unique_ptr<TSdlToolWindow> m_tool;  // draws m_window: goes first
    bool m_embedded = false;
};

// The sound of a run, from the end of start-up to the end of the run: the SDL audio device
// with a window (the MIDI player beside it), else the headless output, which --wav records.
class TSoundRun {
public:
    TSoundRun(const TCommandLine& line, THost& host, TSdlWindow* window) {
        TSoundOptions options;
        options.output = window != nullptr ? TSoundOutput::Device : TSoundOutput::Headless;
        options.latency = Settings().GetSetting("soundLatency") == "low" ? TSoundLatency::Low : TSoundLatency::Default;
        options.clock = host.clock;
        if (line.wav) options.wavFile = *line.wav;
        // Relative sound names are the project's: an installed copy's is the user's.
        options.programDir = HostPath(ProjectRootDirectory());
        options.kernelDir = HostPath("Kernel", RunDirectories().programDir);
        if (RunDirectories().layout == TDirLayout::UserDirs) options.midiCommandFile = RunDirectories().cacheDir / "sig";
        options.midiPlayer = ExecutableDir() / "varno-midi";
        host.sound = &InstallSoundLayer(options);
        StartSequencer();
        if (window != nullptr) window->menuActions().sound = [](bool on) { SoundManager().setSoundEnabled(on); };
    }
    ~TSoundRun() { ShutdownSoundLayer(); }
    TSoundRun(const TSoundRun&) = delete;
    TSoundRun& operator=(const TSoundRun&) = delete;
};

// A project file rather than a page: its name ends in ".varnoprj" (any letter case).
bool IsProjectFileName(std::string_view path) {
    constexpr std::string_view kExtension = ".varnoprj";
    if (path.size() < kExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char a, char b) { return (a | 0x20) == b; });
}

// The rest of start-up once the kernel is up: the default project, the editing globals,
// the start-up page and the window's caption from the project that is open at the end.
void OpenStartupPage(const TCommandLine& line, const TReplaySession* replay) {
    // The default project lies below the program directory, or for an installed copy in
    // the user's copy of it.
    const std::string projectRoot = ProjectRootDirectory();
    std::optional<std::string> page;
    std::string project = "Usr\\default.varnoprj";
    if (line.page) page = SystemPath(std::filesystem::absolute(*line.page));
    // A project file (opened from a file manager) takes the default project's place, and
    // its main page opens.
    if (page && IsProjectFileName(*page)) project = *std::exchange(page, std::nullopt);
    // A replay opens the page its recording was made on; another page is a mistake.
    if (replay != nullptr && replay->mode() == TReplayMode::Replay) {
        const std::string recorded = replay->replayPage(ProgramDirectory());
        if (page && !SamePath(*page, recorded)) {
            throw EReplayFile(Utf8ToSjis(*line.replayFile) + ": recorded on " +
                              (recorded.empty() ? std::string("the project's first page") : recorded) + ", not on " +
                              *page);
        }
        if (!recorded.empty()) page = recorded;
    }
    const TStartupPage startup = ChooseStartupPage(projectRoot, page, project);
    SetGlobal("$_emChar", TValue::Int(1));
    SetGlobal("$_editMode", TValue::Int(1));
    // A page or project argument that names no file is said so; the project's own first
    // page opens.
    std::error_code error;
    const bool missing =
        page ? startup.page != *page : line.page && !std::filesystem::is_regular_file(HostPath(project), error);
    if (missing) {
        const std::string named = line.page ? *line.page : SjisToUtf8(*page);
        std::fprintf(stderr, "varno: %s does not exist\n", named.c_str());
    }
    if (!startup.page.empty()) OpenPage(startup.page);
}

// Played mouse events reach the screen's handlers, where a window's events would arrive.
TPointerTarget ScreenPointer(TGameScreen& screen) {
    TPointerTarget pointer;
    pointer.move = [&screen](std::int32_t x, std::int32_t y, bool left, bool right) {
        screen.mouseMove({left, right}, x, y);
    };
    pointer.press = [&screen](std::int32_t x, std::int32_t y, bool left, bool right) {
        screen.mousePress({left, right}, x, y);
    };
    pointer.release = [&screen](std::int32_t x, std::int32_t y, bool left, bool right) {
        screen.mouseRelease({left, right}, x, y);
    };
    return pointer;
}

// The player of --input: headless only, since a window reads the real devices.
std::unique_ptr<TInputPlayer> MakeInputPlayer(const TCommandLine& line, std::optional<TInputScript> script,
                                              bool windowed, THeadlessInput& input, TGameScreen& screen) {
    if (!script) return nullptr;
    if (windowed) {
        std::fprintf(stderr, "varno: --input is played in headless runs only; %s is not played\n",
                     line.inputScript->c_str());
        return nullptr;
    }
    return std::make_unique<TInputPlayer>(std::move(*script), input, ScreenPointer(screen));
}

// The hash of the pixels the screen drew last: what a recording compares pass by pass.
std::uint64_t PictureHash(const TGameScreen& screen) {
    const TImage& frame = screen.frame();
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    const std::string_view pixels(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * 4);
    return ContentHash(size) ^ ContentHash(pixels);
}

int runFrames(const TCommandLine& line, const TRunStart& run, const TInterruptGuard& interrupts) {
    // A mistake in the --input file is reported before anything starts.
    std::optional<TInputScript> inputScript;
    if (line.inputScript) inputScript = TInputScript::Load(*line.inputScript);
    // Every run keeps the last minute for a crash capsule; RunGame's may also record or replay.
    std::unique_ptr<TReplaySession> ownReplay;
    TReplaySession* replay = run.replay;
    if (replay == nullptr) replay = (ownReplay = std::make_unique<TReplaySession>(TReplayMode::Play, "")).get();
    const bool replaying = replay->mode() == TReplayMode::Replay;
    // A fixed number of frames runs on a stepped clock, so that it repeats exactly; a replay
    // gets its times from the recording.
    THeadlessHost headless(line.frames || replaying ? TClockKind::Fake : TClockKind::Steady);
    THost host = headless.host();
    const std::unique_ptr<TSdlWindow> window = OpenWindow(line);
    THeadlessScreenWindow headlessWindow;
    IScreenWindow& shownIn = window ? static_cast<IScreenWindow&>(*window) : headlessWindow;
    TGameScreen screen(shownIn, PlatformFonts());
    std::unique_ptr<TSdlInput> input;
    std::unique_ptr<TSdlMessageBox> dialogs;
    host.screen = &screen;
    TProjectPageSwitch pageSwitch;
    host.pages = &pageSwitch;
    if (window) {
        // A replay shows the window, but its input comes from the recording alone.
        if (!replaying) window->attach(&screen);
        input = std::make_unique<TSdlInput>(*window);
        host.chrome = window.get();
        if (!replaying) host.input = input.get();
        // F3 and Run > Pause/Resume: the debugger's automatic-run switch pauses the game.
        IDebugControl* debug = host.debug;
        window->menuActions().pause = [debug] { debug->setAutoRun(!debug->autoRun()); };
        // A run of a fixed number of frames is not watched by anyone who could dismiss a
        // dialog: its messages go to standard error as headless.
        if (!line.frames && !replaying) {
            dialogs = std::make_unique<TSdlMessageBox>(*window);
            host.messageBox = dialogs.get();
            // The script dialogs wait for the user in the window; without one they answer at once.
            Dialogs().setInteractive(true);
            window->menuActions().drawOverlays = [shown = window.get()] {
                const TPoint origin = shown->toWindow({0, 0});
                DrawScriptDialogs({origin.x, origin.y, shown->scale()});
            };
        }
    }
    if (run.messages != nullptr) host.messageBox = run.messages;
    std::optional<TToolsRun> tools;
    if (window) tools.emplace(line, host, *window);
    // From here the game reads the time that stands still within a pass (the tools above
    // keep measuring real time).
    IClock& sourceClock = *host.clock;
    host.clock = &replay->begin(sourceClock);
    if (window && !replaying) replay->captureLive(*input);

    TScreenDuties duties(screen, window.get());
    if (tools) duties.setTools(&tools->tools());
    // The first paint: white, while the system starts.
    screen.drawAll();
    // Hot reload: made before start-up so that the page's objects get their spare member
    // slots; it watches the page's and project's class sources between frames.
    TClassReloader reloader(MakeSystemWatcher());
    TProcess* root = nullptr;
    if (const int failed = run.start(root); failed != 0) return failed;
    {
        TReplaySeams seams;
        seams.replayInput = &headless.input();
        seams.pointer = ScreenPointer(screen);
        seams.pictureHash = [&screen] { return PictureHash(screen); };
        const std::string page = line.page && !line.scriptFile ? SystemPath(std::filesystem::absolute(*line.page)) : "";
        replay->started(KernelHashCode(), page, std::move(seams));
    }
    if (tools) tools->startupDone();
    // The caption of the project that start-up left open ("Varno System" without one).
    if (host.chrome != nullptr) host.chrome->setCaption(TWindowKind::Main, ProjectCaption());
    // The windows' captions follow the message file of the program directory start-up chose.
    LocalizeWindows();
    const TSoundRun sound(line, host, window.get());
    if (tools) tools->tools().timeSound(host);
    duties.soundInstalled();
    // Until something runs the screen stays white, as it does before a page is loaded.
    screen.setPageNotReady(root == nullptr);

    // The screen is white while no page (or script) runs, and shows the busy mark while a
    // page loads.
    PageState().busyMark = [&screen](bool on) {
        if (on) screen.busyTick(true);
        else screen.busyEnd();
    };
    const TScopeExit forgetBusyMark([] { PageState().busyMark = {}; });
    TDebugRun debug(line, host, window.get(), tools ? &*tools : nullptr, interrupts);
    TProcessFrameHost rootRunner;
    rootRunner.setRootProcess(root);
    TFrameLoop loop(host, rootRunner);
    THostWiring wiring(host, loop);
    screen.idlePass = [&loop] { loop.main(); };
    // Design mode's single steps: the screen's mouse handlers and a page opened for design.
    screen.singleStep = [&loop] { loop.runFrame(); };
    PrjManager().runOneFrame = [&loop] { loop.runFrame(); };
    const TScopeExit forgetSingleStep([&screen] {
        screen.singleStep = {};
        PrjManager().runOneFrame = {};
    });
    screen.publishWindowState(line.fullScreen);
    screen.drawAll();

    TIdleSchedule schedule;
    if (line.frames) {
        schedule.steppedClock = &headless.fakeClock();
        schedule.frames = *line.frames;
    }
    if (replaying) {
        schedule.steppedClock = &headless.fakeClock();
        schedule.frames = std::min<std::int64_t>(replay->passesToRun(), line.frames.value_or(INT_MAX));
    }
    schedule.interrupted = [&] {
        replay->passEnd();
        if (replay->stopped()) return true;
        if (interrupts.interrupted()) return true;
        if (window && !window->pumpEvents()) return true;
        return run.keepGoing && !run.keepGoing();
    };
    if (window) schedule.wait = [&window](int ms) { window->waitForEvent(ms); };
    // --input: the script's events of each frame reach the fake input and the screen's
    // mouse handlers before that frame runs, where a window's events would arrive.
    std::unique_ptr<TInputPlayer> player =
        MakeInputPlayer(line, std::move(inputScript), window != nullptr, headless.input(), screen);
    if (player) replay->observe(*player);
    std::int64_t pass = 0;
    IClock& clock = *host.clock;
    // A replay in the window keeps the pace of the recording.
    TSteadyClock pace;
    const double paceStart = replay->recording().header.clockReady;
    const bool paced = replaying && window;
    schedule.beforePass = [&clock, &tools, &player, &pass, &screen, &debug, replay, &pace, paceStart, paced,
                           &reloader] {
        replay->passStart(pass);
        if (paced) {
            const double ahead = clock.nowMs() - paceStart - pace.nowMs();
            if (ahead > 0) pace.sleepMs(static_cast<int>(std::min(ahead, 100.0)));
        }
        // Between frames, never inside a run: changed class sources take effect here.
        reloader.poll();
        SoundTimerTick(clock.nowMs());
        screen.setPageNotReady(Kernel().rootProcess() == nullptr);
        if (tools) tools->tools().idlePass();
        debug.idlePass();
        if (player) player->playFrame(pass);
        replay->passInput(pass);
        ++pass;
    };
    const std::int64_t passes = DriveFrameLoop(loop, sourceClock, schedule);
    const int replayStatus = replay->finish(passes);
    debug.finish();
    if (line.screenshot) WriteScreenshot(*line.screenshot, window.get(), screen);
    std::fflush(stdout);
    if (replayStatus != 0) return replayStatus;
    if (!replaying && line.frames && passes >= *line.frames && run.keepGoing && run.keepGoing()) return kStatusFramesUsed;
    return 0;
}

}  // namespace

int RunFrames(const TCommandLine& line, const TRunStart& run) {
    const TInterruptGuard interrupts;
    try {
        return runFrames(line, run, interrupts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varno: %s\n", SjisToUtf8(e.what()).c_str());
        return 2;
    }
}

int RunGame(const TCommandLine& line) {
    // --record and --replay: the session lives until the kernel is shut down.
    std::unique_ptr<TReplaySession> replay;
    if (line.recordFile) replay = std::make_unique<TReplaySession>(TReplayMode::Record, *line.recordFile);
    if (line.replayFile) replay = std::make_unique<TReplaySession>(TReplayMode::Replay, *line.replayFile);
    TRunStart run;
    run.replay = replay.get();
    // Start-up: boot, open the default project (Usr next to the program), then the page of
    // the command line or the project's main page; its Boot becomes the root process.
    // Without a page nothing runs and the loop idles on a white screen.
    run.start = [&line, &replay](TProcess*& root) {
        if (!BootKernel(line)) return 2;
        OpenStartupPage(line, replay.get());
        root = Kernel().rootProcess();
        return 0;
    };
    const int status = RunFrames(line, run);
    ShutdownKernel();
    return status;
}

}  // namespace varno
