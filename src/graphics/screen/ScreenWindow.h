// IScreenWindow: the window around the game screen, as the screen's logic sees it.
#pragma once

#include <cstdint>

#include "graphics/Geometry.h"
#include "graphics/image/Image.h"

namespace varno {

// The screen draws every frame into its back buffer; the window shows it. Sizes are the
// screen's client area: the game area and, below it, the status bar's strip. The window
// adds what it draws around them (its menu bar) and maps its mouse positions back to
// client pixels before it hands them to the screen.
class IScreenWindow {
public:
    virtual ~IScreenWindow() = default;
    // Shows the top-left client.width × client.height pixels of frame.
    virtual void present(const TImage& frame, TSize client) = 0;
    // Makes the client area client.width × client.height pixels.
    virtual void setClientSize(TSize client) = 0;
    virtual TSize clientSize() = 0;
    // The window's left and top edges on the desktop.
    virtual void moveTo(TPoint position) = 0;
    virtual TPoint position() = 0;
    // True while the program is the application the user works with.
    virtual bool active() = 0;
};

// The window of a run without a display: it keeps the size and the position it is given
// and counts what it is asked to show.
class THeadlessScreenWindow final : public IScreenWindow {
public:
    void present(const TImage&, TSize) override { ++m_presents; }
    void setClientSize(TSize client) override { m_client = client; }
    TSize clientSize() override { return m_client; }
    void moveTo(TPoint position) override { m_position = position; }
    TPoint position() override { return m_position; }
    bool active() override { return true; }

    int presents() const { return m_presents; }

private:
    TSize m_client{560, 400};
    TPoint m_position{270, 101};
    int m_presents = 0;
};

}  // namespace varno
