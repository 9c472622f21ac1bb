// TLoaderWindow: the splash shown while the system starts, its progress bar and the switch to running frames.
#pragma once

#include <cstdint>
#include <functional>

namespace varno {

class IClock;
class IDebugControl;

// The loader window's logic; the tools' window layer draws it (headless, its progress
// goes to the system log). Once shown, a 100 ms timer ticks it: for the first 2000 ms the
// progress bar along the bottom of the splash grows to the picture's width; after that,
// as soon as start-up has finished, automatic run is switched on (frames start running),
// the timer stops and the window hides. Every error report ticks it once more, so a report
// during start-up advances the same logic.
class TLoaderWindow {
public:
    static constexpr double kSplashMs = 2000;
    static constexpr double kTimerMs = 100;
    static constexpr std::uint32_t kBarColour = 0xD0E0A3;  // red 163, green 224, blue 208 (0x00BBGGRR)
    static constexpr int kBarHeight = 4;

    // startupFinished tells whether start-up is complete (the system's ready flag). The
    // clock and the debug control are not owned.
    TLoaderWindow(IClock& clock, IDebugControl& debug, std::function<bool()> startupFinished);

    // Shows the window: remembers the time and starts the timer.
    void show();
    // The timer: call on every idle pass; ticks when 100 ms have passed since the last tick.
    void timerPass();
    // One tick of the timer's handler (also called by every error report).
    void tick();
    // The user closed the window: hides it and raises the closed flag for the main window.
    void close();
    // The program is closing: ticks do nothing from now on.
    void setProgramClosing() { m_programClosing = true; }

    bool visible() const { return m_visible; }
    bool timerOn() const { return m_timerOn; }
    bool closed() const { return m_closed; }
    // The picture's size; the progress bar's width is measured against its width.
    int pictureWidth() const { return m_pictureWidth; }
    int pictureHeight() const { return m_pictureHeight; }
    void setPictureSize(int width, int height);
    // The width of the progress bar in pixels (0 to the picture's width).
    int progressWidth() const { return m_progressWidth; }

private:
    void advance();

    IClock& m_clock;
    IDebugControl& m_debug;
    std::function<bool()> m_startupFinished;
    int m_pictureWidth = 360;
    int m_pictureHeight = 120;
    double m_shownAt = 0;
    double m_lastTick = 0;
    int m_progressWidth = 0;
    int m_loggedPercent = -1;
    bool m_visible = false;
    bool m_timerOn = false;
    bool m_closed = false;
    bool m_programClosing = false;
    bool m_inTick = false;
};

}  // namespace varno
