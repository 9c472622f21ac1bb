// The frame loop: the idle handler that runs the root process once per due frame period.
#pragma once

#include <cstdint>
#include <string>

#include "base/Error.h"
#include "runtime/host/Host.h"

namespace varno {

// Raised by the window layer for an operation the window system refuses; when it reaches
// the frame loop, the loop stops redrawing for good instead of showing a message box.
class EInvalidOperation : public EVarno {
public:
    using EVarno::EVarno;
};

// The game's side of a frame: the root process that one frame runs once.
class IRootRunner {
public:
    virtual ~IRootRunner() = default;
    virtual bool hasRoot() = 0;
    // Sets the script global "$_doDraw" before each frame: 1 for the frame that is drawn.
    virtual void setDoDraw(std::int32_t value) = 0;
    // Runs the root process once with the instruction budget given.
    virtual void runRoot(std::int32_t budget) = 0;
    // The runtime's live-object counters as one line, appended to the debugger caption.
    virtual std::string statisticsLine() = 0;
};

// The draw flag: up only while the last frame of a batch runs; the sprite natives read it.
bool DrawFlag();
void SetDrawFlag(bool up);

class TFrameLoop {
public:
    static constexpr int kHistoryLength = 10;

    // Starts the schedule at the host clock's present time. Neither argument is owned;
    // the host must be complete (EVarno otherwise).
    TFrameLoop(const THost& host, IRootRunner& root);

    // The application's idle handler. Returns done: true when the caller should wait for
    // the next window message before calling again, false to call again at once.
    bool main();

    // One frame at once, outside the schedule, and drawn: the single step of design mode and
    // of a page opened for design. Nothing happens without a root process or while a frame
    // (or another single step) runs.
    void runFrame();

    // The frame-rate native: the period is taken only above 9 ms, the cap only above 0.
    void setFrameRate(int period, int cap = 0);

    // Restarts the schedule and the history, as installing the handler does.
    void reinstall();

    int framePeriod() const { return m_framePeriod; }
    int frameSkipCap() const { return m_frameSkipCap; }
    double nextFrameTime() const { return m_nextFrameTime; }
    const std::string& timingHistory() const { return m_timingHistory; }
    int drawnFrames() const { return m_drawnFrames; }
    int frameCount() const { return m_frameCount; }
    bool inFrame() const { return m_inFrame; }
    bool soundStopped() const { return m_soundStopped; }
    bool drawingStopped() const { return m_drawingStopped; }

private:
    bool active();
    void runBatch();
    void runOneFrame();
    // Runs a frame step; a run-time error stops sound (and, for an invalid operation,
    // drawing) and is shown, as the frame loop does.
    void runShowingErrors(void (TFrameLoop::*step)());
    void recordHistory(std::int64_t due);

    THost m_host;
    IRootRunner& m_root;
    IClock& m_clock;
    double m_nextFrameTime = 0;
    int m_framePeriod = 17;
    int m_frameSkipCap = 7;
    bool m_inFrame = false;
    bool m_runningFrame = false;
    bool m_soundStopped = false;
    bool m_drawingStopped = false;
    std::string m_timingHistory;
    int m_historyIndex = 1;
    int m_drawnFrames = 0;
    int m_frameCount = 0;
};

}  // namespace varno
