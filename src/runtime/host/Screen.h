// IScreen: the game screen as the frame loop and the runtime see it.
#pragma once

#include <cstdint>

namespace varno {

// The window that shows the game. The frame loop clears its sprite list before the frame
// that will be drawn, asks it to draw once per batch and calls its two pause hooks; the
// keyboard asks whether the application is active. The sound calibration window takes
// the frame loop's place while it is visible, so the screen answers for it too.
class IScreen {
public:
    virtual ~IScreen() = default;

    // Empties the sprite list; the sprites of the coming frame are appended to it.
    virtual void clearSprites() = 0;
    // Draws the sprite list onto the window (background, sprites, present). frame is the
    // number of frames the game has run so far, for the record of the last drawn frame.
    virtual void drawFrame(std::int64_t frame) = 0;

    // The pause hooks: pauseStart on every idle pass while the game does not run,
    // pauseEnd on every pass while it does. Each acts once per change between the two.
    virtual void pauseStart() = 0;
    virtual void pauseEnd() = 0;

    // True while the program is the application the user works with.
    virtual bool applicationActive() = 0;

    // The sound calibration window: while it is visible the idle pass refreshes it
    // instead of running frames.
    virtual bool calibrationVisible() = 0;
    virtual void refreshCalibration() = 0;
};

}  // namespace varno
