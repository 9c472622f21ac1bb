// The default mode: boot the kernel, compose the host and run the frame loop until the run ends.
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/DebugRun.h"
#include "app/HostWiring.h"
#include "app/IdleLoop.h"
#include "app/Interrupts.h"
#include "app/Modes.h"
#include "app/ScriptClass.h"
#include "app/SoundRun.h"
#include "app/ToolsRun.h"
#include "base/Error.h"
#include "base/Path.h"
#include "base/Text.h"
#include "graphics/draw/FontRasterizer.h"
#include "graphics/image/ImageFile.h"
#include "graphics/platform/sdl2/SdlInput.h"
#include "graphics/platform/sdl2/SdlMessageBox.h"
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
#include "services/dialogs/Dialogs.h"
#include "services/dialogs/imgui/DialogWindows.h"
#include "services/input/InputScript.h"
#include "services/replay/ReadWatch.h"
#include "services/replay/ReplaySession.h"
#include "services/reload/ClassReloader.h"
#include "services/reload/InotifyWatcher.h"
#include "startup/Boot.h"
#include "startup/Directories.h"
#include "tools/Captions.h"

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
