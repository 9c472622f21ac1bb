// The frame loop: frames are scheduled from the clock, at most FrameSkipCap per idle call,
// and only the last frame of a batch draws.
#include "runtime/FrameLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/MessageBox.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"

namespace varno {
namespace {


// Runs the completeness check before any member is built from the host: m_host is declared first,
// so the check comes before m_clock dereferences host.clock.
const THost& Checked(const THost& host) {
    RequireComplete(host);
    return host;
}

}  // namespace

bool DrawFlag() { return Kernel().drawFlag(); }
void SetDrawFlag(bool up) { Kernel().setDrawFlag(up); }

// The constructor starts the schedule through reinstall, so a new loop and a reinstalled one begin
// the same way.
TFrameLoop::TFrameLoop(const THost& host, IRootRunner& root)
    : m_host(Checked(host)), m_root(root), m_clock(*host.clock) {
    reinstall();
}

// The history is ten '0' characters with a 1-based write index, and the next frame is due at the
// present clock time.
void TFrameLoop::reinstall() {
    m_timingHistory.assign(kHistoryLength, '0');
    m_historyIndex = 1;
    m_nextFrameTime = m_clock.nowMs();
}

void TFrameLoop::setFrameRate(int period, int cap) {
    if (period > 9) m_framePeriod = period;
    if (cap > 0) m_frameSkipCap = cap;
}

// Not active when auto-run is off, processes are stopped, there is no root, or a batch is already
// running (m_inFrame blocks re-entry). It is also inactive when pages pause on deactivation and
// the application is not active.
bool TFrameLoop::active() {
    if (!m_host.debug->autoRun() || ProcessGlobals().stopped || !m_root.hasRoot() || m_inFrame) return false;
    return !(m_host.pages->deactivationPause() && !m_host.screen->applicationActive());
}

// The index is 1-based, so the write goes to index - 1, and it wraps from kHistoryLength back to
// 1. A due count of 12 is stored as 48 + 12 = 60.
void TFrameLoop::recordHistory(std::int64_t due) {
    // Counts above 9 go on through the character table (10 is ':'); the digit is a byte.
    m_timingHistory[m_historyIndex - 1] = static_cast<char>(static_cast<unsigned char>(48 + due));
    if (++m_historyIndex > kHistoryLength) m_historyIndex = 1;
}

void TFrameLoop::runBatch() {
    IProfiler& profiler = *m_host.profiler;
    m_host.screen->pauseEnd();
    ProcessGlobals().preempted = false;
    profiler.begin(TProfileSection::FrameBatch);

    // Whole periods since the due time, toward zero; a clock that jumps far ahead must
    // not overflow the count, so it is clamped before the conversion.
    const double late = (m_clock.nowMs() - m_nextFrameTime) / m_framePeriod;
    const double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    const std::int64_t counted = late <= 0 ? 0 : static_cast<std::int64_t>(std::trunc(std::min(late, limit)));
    recordHistory(counted);
    // The schedule keeps its phase; frames beyond the cap are dropped, not caught up.
    m_nextFrameTime += static_cast<double>(counted) * m_framePeriod;

    std::int64_t n = std::min<std::int64_t>(counted, m_frameSkipCap);
    // The flag is down for every frame but the last. If counted is 0, or the loop breaks before
    // its last frame, it stays down and nothing is drawn below.
    SetDrawFlag(false);
    while (n > 0) {
        const bool last = n == 1;
        SetDrawFlag(last);
        m_root.setDoDraw(last ? 1 : 0);
        if (last) m_host.screen->clearSprites();
        profiler.begin(TProfileSection::RootRun);
        m_root.runRoot(kRunBudget);
        profiler.end(TProfileSection::RootRun);
        --n;
        ++m_frameCount;
        // A pending page change ends the batch early; the skipped frames are not made up, because
        // the due time has already moved on.
        if (m_host.pages->changePending()) break;
    }

    if (!m_soundStopped) m_host.sound->feed();
    profiler.end(TProfileSection::FrameBatch);

    // An inactive application waits 100 ms; sleepMs(0) gives up the rest of the time slice.
    if (!m_host.screen->applicationActive()) m_clock.sleepMs(100);
    m_clock.sleepMs(0);

    profiler.begin(TProfileSection::Draw);
    if (DrawFlag() && !m_drawingStopped) {
        ++m_drawnFrames;
        m_host.screen->drawFrame(m_frameCount);
    }
    profiler.end(TProfileSection::Draw);
    m_host.chrome->setCaption(TWindowKind::Debugger, "0:" + m_timingHistory + m_root.statisticsLine());
}

// These flags are never cleared here, so once they are set, sound (and drawing, for an invalid
// operation) stays off until something else resets them.
void TFrameLoop::runShowingErrors(void (TFrameLoop::*step)()) {
    try {
        (this->*step)();
    } catch (const EInvalidOperation& e) {
        m_soundStopped = true;
        m_drawingStopped = true;
        Log(std::string("Runtim Error:") + e.what());
        m_host.chrome->showLoaderWindow();
    } catch (const std::exception& e) {
        m_soundStopped = true;
        ShowMessage(std::string("Runtim Error:") + e.what());
        m_host.chrome->showLoaderWindow();
    }
}

void TFrameLoop::runFrame() {
    ProcessGlobals().preempted = false;
    // Preemption is cleared even on an early return; m_runningFrame keeps a nested single step
    // from starting.
    if (!m_root.hasRoot() || m_runningFrame || m_inFrame) return;
    m_runningFrame = true;
    runShowingErrors(&TFrameLoop::runOneFrame);
    m_runningFrame = false;
}

void TFrameLoop::runOneFrame() {
    SetDrawFlag(true);
    m_root.setDoDraw(1);
    m_host.screen->clearSprites();
    m_root.runRoot(kRunBudget);
    m_host.screen->drawFrame(m_frameCount);
}

// While paused, the due time follows the clock, so a resume does not count the pause as missed
// frames. A pending page change is carried out after every branch.
bool TFrameLoop::main() {
    bool done = false;
    if (m_host.screen->calibrationVisible()) {
        m_host.screen->refreshCalibration();
    } else if (!active()) {
        m_nextFrameTime = m_clock.nowMs();
        m_host.screen->pauseStart();
        done = true;
    } else {
        m_inFrame = true;
        runShowingErrors(&TFrameLoop::runBatch);
        m_inFrame = false;
    }
    m_host.pages->carryOutPendingChange();
    m_host.chrome->setPreemptionLabel(ProcessGlobals().preempted ? "Preempted" : "not Preempted");
    return done;
}

}  // namespace varno
