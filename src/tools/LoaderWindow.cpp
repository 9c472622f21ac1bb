// The loader window's timer: progress for two seconds, then frames run and the window hides.
#include "tools/LoaderWindow.h"

#include <string>
#include <utility>

#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "runtime/host/DebugControl.h"

namespace varno {

TLoaderWindow::TLoaderWindow(IClock& clock, IDebugControl& debug, std::function<bool()> startupFinished)
    : m_clock(clock), m_debug(debug), m_startupFinished(std::move(startupFinished)) {}

void TLoaderWindow::setPictureSize(int width, int height) {
    m_pictureWidth = width > 0 ? width : 1;
    m_pictureHeight = height > 0 ? height : 1;
}

void TLoaderWindow::show() {
    m_visible = true;
    m_shownAt = m_clock.nowMs();
    m_lastTick = m_shownAt;
    m_timerOn = true;
    m_progressWidth = 0;
    m_loggedPercent = -1;
}

void TLoaderWindow::timerPass() {
    if (!m_timerOn) return;
    if (m_clock.nowMs() - m_lastTick < kTimerMs) return;
    m_lastTick = m_clock.nowMs();
    tick();
}

void TLoaderWindow::tick() {
    // The progress line goes through the log, whose duties tick this window again.
    if (m_programClosing || !m_timerOn || m_inTick) return;
    m_inTick = true;
    advance();
    m_inTick = false;
}

void TLoaderWindow::advance() {
    const double elapsed = m_clock.nowMs() - m_shownAt;
    if (elapsed < kSplashMs) {
        const double fraction = elapsed > 0 ? elapsed / kSplashMs : 0;
        m_progressWidth = static_cast<int>(fraction * m_pictureWidth);
        const int percent = static_cast<int>(fraction * 100);
        // Headless the bar is a log line; ticks that do not move it by a whole percent stay quiet.
        if (percent != m_loggedPercent) {
            m_loggedPercent = percent;
            Log("Now Loading..... " + std::to_string(percent) + "%");
        }
        return;
    }
    if (m_startupFinished && !m_startupFinished()) return;
    m_progressWidth = m_pictureWidth;
    m_debug.setAutoRun(true);
    m_timerOn = false;
    m_visible = false;
}

void TLoaderWindow::close() {
    m_closed = true;
    m_visible = false;
}

}  // namespace varno
