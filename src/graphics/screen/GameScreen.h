// TGameScreen: the game screen's logic: drawing each frame, the mouse, resizing, pausing, the busy mark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/draw/SoftCanvas.h"
#include "graphics/screen/ScreenWindow.h"
#include "runtime/host/Screen.h"

namespace varno {

// How a drawn frame reaches the window. All three show the same pixels here (the window
// always shows the back buffer); the choice is kept because scripts and the menu set it.
enum class TDrawMethod : std::int32_t { A = 1, B = 2, C = 3 };

// Mouse buttons held, as the window reports them.
struct TMouseButtons {
    bool left = false;
    bool right = false;
};

// The screen of the window and of headless runs alike: both draw the same frame into the
// same software back buffer, and only the window shows it. One per run; the window and
// the natives of Window reach it through CurrentScreen().
class TGameScreen final : public IScreen {
public:
    // The status bar's strip below the game area.
    static constexpr std::int32_t kStatusBarHeight = 19;

    TGameScreen(IScreenWindow& window, IFontRasterizer& fonts);
    ~TGameScreen() override;
    TGameScreen(const TGameScreen&) = delete;
    TGameScreen& operator=(const TGameScreen&) = delete;

    // IScreen, for the frame loop.
    void clearSprites() override;
    void drawFrame(std::int64_t frame) override;
    void pauseStart() override;
    void pauseEnd() override;
    bool applicationActive() override { return m_window.active(); }
    bool calibrationVisible() override { return false; }
    void refreshCalibration() override {}

    // Draws one frame: the background, the sprite list, the busy mark; then the window
    // shows it.
    void drawAll();

    // Mouse events in client pixels.
    void mousePress(TMouseButtons held, std::int32_t x, std::int32_t y);
    void mouseMove(TMouseButtons held, std::int32_t x, std::int32_t y);
    void mouseRelease(TMouseButtons released, std::int32_t x, std::int32_t y);

    // The window was resized (by the user) to client, or moved to position.
    void windowResized(TSize client);
    void windowMoved(TPoint position);

    // The busy mark: force starts it; without force it ticks only while started.
    void busyTick(bool force);
    void busyEnd() { m_busyActive = false; }

    // The natives of Window.
    void setSize(std::int32_t width, std::int32_t height, bool resizable);
    void setPosition(std::int32_t x, std::int32_t y);
    // 1, 2 or 3 choose method A, B or C; anything else is ignored.
    void setDrawMode(std::int32_t mode);
    TDrawMethod drawMethod() const { return m_drawMethod; }

    void setStatusBarVisible(bool visible);
    bool statusBarVisible() const { return m_statusBar; }

    // Set by start-up and page loading; until a page runs the screen stays white.
    void setPageNotReady(bool notReady) { m_pageNotReady = notReady; }
    bool pageNotReady() const { return m_pageNotReady; }
    void setDesignMode(bool design) { m_designMode = design; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    // Writes "$windowX", "$windowY", "$fullScreen" and the game area's size once start-up
    // has finished.
    void publishWindowState(bool fullScreen);

    // What a mouse drag runs so that the game goes on meanwhile (one idle pass of the frame
    // loop), and the single step of design mode.
    std::function<void()> idlePass;
    std::function<void()> singleStep;

    // The game area's size, and the back buffer with the last frame drawn.
    TSize gameArea() const { return m_gameArea; }
    TSize clientSize() const;
    const TImage& frame() const { return m_backBuffer.pixels(); }
    // The client area of the last frame: the pixels the window shows of it.
    TImage shownPixels() const;
    TSoftCanvas& canvas() { return m_backBuffer; }
    bool paused() const { return m_paused; }
    std::int64_t lastFrameDrawn() const { return m_lastFrame; }

private:
    void ensureBackBuffer();
    // Runs generated source; its errors are shown by the evaluation itself.
    static void run(const std::string& text);

    IScreenWindow& m_window;
    TSoftCanvas m_backBuffer;
    TSize m_gameArea;
    bool m_statusBar = true;
    bool m_resizable = true;
    bool m_resizing = false;
    bool m_pageNotReady = true;
    bool m_designMode = false;
    bool m_paused = false;
    TDrawMethod m_drawMethod = TDrawMethod::A;
    std::int64_t m_lastFrame = -1;

    // Mouse state.
    TMouseButtons m_held;
    TPoint m_dragFrom;
    double m_lastMove = -1e9;
    TPoint m_rightPress;
    bool m_rightPressRecorded = false;

    bool m_busyActive = false;
    std::int32_t m_busyCounter = 0;
};

// The screen of the run, or null when none is made (script and check modes, tests).
TGameScreen* CurrentScreen();

}  // namespace varno
