// THeadlessScreen: the game screen without a window: it counts what it is asked to do.
#pragma once

#include <cstdint>

#include "runtime/host/Screen.h"

namespace varno {

// Draws no pixels: it counts the frames drawn and keeps the number of the last one, and
// keeps the pause state as the window does (each hook acts once per change). The
// application is active and the calibration window hidden until a test says otherwise.
class THeadlessScreen final : public IScreen {
public:
    void clearSprites() override;
    void drawFrame(std::int64_t frame) override;
    void pauseStart() override;
    void pauseEnd() override;
    bool applicationActive() override { return m_active; }
    bool calibrationVisible() override { return m_calibrationVisible; }
    void refreshCalibration() override;

    void setApplicationActive(bool active) { m_active = active; }
    void setCalibrationVisible(bool visible) { m_calibrationVisible = visible; }

    int framesDrawn() const { return m_framesDrawn; }
    std::int64_t lastFrameDrawn() const { return m_lastFrame; }  // -1: none yet
    int spriteClears() const { return m_spriteClears; }
    bool paused() const { return m_paused; }
    int pauses() const { return m_pauses; }  // times the game went from running to paused
    int resumes() const { return m_resumes; }
    int calibrationRefreshes() const { return m_calibrationRefreshes; }

private:
    bool m_active = true;
    bool m_calibrationVisible = false;
    bool m_paused = false;
    int m_framesDrawn = 0;
    std::int64_t m_lastFrame = -1;
    int m_spriteClears = 0;
    int m_pauses = 0;
    int m_resumes = 0;
    int m_calibrationRefreshes = 0;
};

}  // namespace varno
