// The default mode: boot the kernel, compose the host and run the frame loop until the run ends.
#include <csignal>
#include <cstdio>

#include "app/IdleLoop.h"
#include "app/Modes.h"
#include "app/ScriptClass.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "base/Text.h"
#include "runtime/FrameLoop.h"
#include "runtime/Kernel.h"
#include "runtime/ProcessFrameHost.h"
#include "runtime/host/headless/HeadlessHost.h"
#include "runtime/input/Keyboard.h"
#include "startup/Boot.h"
#include "startup/SystemNatives.h"

namespace varno {
namespace {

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

// Notices for what this build cannot do yet; the run goes on without it.
void printNotices(const TCommandLine& line) {
    if (!line.headless) std::fputs("varno: the game window is not built yet; running headless\n", stderr);
    if (line.page) std::fprintf(stderr, "varno: pages cannot be opened yet; %s is not opened\n", line.page->c_str());
    if (line.screenshot) std::fputs("varno: no frame is drawn in pixels yet; --screenshot writes nothing\n", stderr);
}

int runFrames(const TCommandLine& line, THeadlessHost& headless, const TInterruptGuard& interrupts) {
    const THost host = headless.host();
    // No page is open yet, so there is no root process: the loop idles until one is.
    TProcessFrameHost root;
    TFrameLoop loop(host, root);
    THostWiring wiring(host, loop);

    TIdleSchedule schedule;
    if (line.frames) {
        schedule.steppedClock = &headless.fakeClock();
        schedule.frames = *line.frames;
    }
    schedule.interrupted = [&interrupts] { return interrupts.interrupted(); };
    DriveFrameLoop(loop, *host.clock, schedule);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int RunGame(const TCommandLine& line) {
    printNotices(line);
    int status = 2;
    {
        // Until the frames end, an interrupt ends the run cleanly, also one during boot.
        const TInterruptGuard interrupts;
        if (!BootKernel(line)) return 2;
        // A fixed number of frames runs on a stepped clock, so that it repeats exactly.
        THeadlessHost headless(line.frames ? TClockKind::Fake : TClockKind::Steady);
        try {
            status = runFrames(line, headless, interrupts);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varno: %s\n", SjisToUtf8(e.what()).c_str());
        }
    }
    ShutdownKernel();
    return status;
}

}  // namespace varno
