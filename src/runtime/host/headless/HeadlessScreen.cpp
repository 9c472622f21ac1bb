// The headless game screen's bookkeeping.
#include "runtime/host/headless/HeadlessScreen.h"

namespace varno {

// Only the frame number passed in is kept, so lastFrameDrawn() reports the latest call and
// framesDrawn() counts every call.
void THeadlessScreen::clearSprites() { ++m_spriteClears; }

void THeadlessScreen::drawFrame(std::int64_t frame) {
    ++m_framesDrawn;
    m_lastFrame = frame;
}

// A start while already paused, or an end while running, is ignored, so pauses() and resumes()
// count changes of state, not calls.
void THeadlessScreen::pauseStart() {
    if (m_paused) return;
    m_paused = true;
    ++m_pauses;
}

void THeadlessScreen::pauseEnd() {
    if (!m_paused) return;
    m_paused = false;
    ++m_resumes;
}

void THeadlessScreen::refreshCalibration() { ++m_calibrationRefreshes; }

}  // namespace varno
