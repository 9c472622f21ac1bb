// The game screen: a frame drawn into the back buffer, the mouse road to scripts, size and position.
#include "graphics/screen/GameScreen.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/draw/FontRasterizer.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/SpriteList.h"
#include "runtime/Eval.h"
#include "runtime/Kernel.h"
#include "runtime/NativeContract.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// Holds the current screen for CurrentScreen. The destructor clears it only when it still points
// at that screen, so a screen that is going does not clear a newer one.
struct TScreenSlot : TKernelPart {
    TGameScreen* screen = nullptr;
};

TScreenSlot& ScreenSlot() { return Kernel().part<TScreenSlot>(); }

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kStatusBarColor = 0xC8D0D4;  // the face colour of a window's controls
constexpr TColor kBusyOn = 0x11FF11;
constexpr TColor kBusyOff = 0x001100;

// The integer value of global name (0 when it is not a number or there is no tree).
std::int32_t GlobalInt(std::string_view name) {
    const TValue* cell = GlobalCell(name);
    return cell != nullptr ? ToInt(*cell) : 0;
}

void SetGlobalInt(std::string_view name, std::int32_t value) { SetGlobal(name, TValue::Int(value)); }

double NowMs() {
    // Without a clock the time is always 0, so mouseMove's one-second gap never restarts the drag
    // origin.
    IClock* clock = Kernel().host().clock;
    return clock != nullptr ? clock->nowMs() : 0.0;
}

void Begin(TProfileSection section) {
    if (IProfiler* profiler = Kernel().host().profiler) profiler->begin(section);
}
void End(TProfileSection section) {
    if (IProfiler* profiler = Kernel().host().profiler) profiler->end(section);
}

}  // namespace

TGameScreen* CurrentScreen() { return ScreenSlot().screen; }

TGameScreen::TGameScreen(IScreenWindow& window, IFontRasterizer& fonts)
    : m_window(window), m_backBuffer(0, 0, fonts) {
    const TSize client = window.clientSize();
    // The game area is the window's client minus the status bar strip. The back buffer gets 50
    // spare pixels each way, so small growth needs no reallocation.
    m_gameArea = {client.width, client.height - (m_statusBar ? kStatusBarHeight : 0)};
    // The back buffer starts at the window's size with some room to grow.
    m_backBuffer.resize(client.width + 50, client.height + 50);
    ScreenSlot().screen = this;
    DrawState().screenCanvas = &m_backBuffer;
}

TGameScreen::~TGameScreen() {
    TDrawState& state = DrawState();
    if (state.screenCanvas == &m_backBuffer) state.screenCanvas = nullptr;
    state.forgetCanvas(m_backBuffer);
    if (ScreenSlot().screen == this) ScreenSlot().screen = nullptr;
}

TSize TGameScreen::clientSize() const {
    return {m_gameArea.width, m_gameArea.height + (m_statusBar ? kStatusBarHeight : 0)};
}

// Copies the top-left client rectangle row by row, because back-buffer rows are wider than the
// client, and clips it to the buffer.
TImage TGameScreen::shownPixels() const {
    const TImage& all = m_backBuffer.pixels();
    const TSize client = clientSize();
    TImage shown;
    shown.width = std::min(client.width, all.width);
    shown.height = std::min(client.height, all.height);
    shown.pixels.reserve(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
    for (std::int32_t y = 0; y < shown.height; ++y) {
        const auto row = all.pixels.begin() + static_cast<std::ptrdiff_t>(y) * all.width;
        shown.pixels.insert(shown.pixels.end(), row, row + shown.width);
    }
    return shown;
}

void TGameScreen::clearSprites() { ScreenSprites().clear(); }

void TGameScreen::drawFrame(std::int64_t frame) {
    drawAll();
    m_lastFrame = frame;
}

void TGameScreen::drawAll() {
    const TSize client = clientSize();
    ensureBackBuffer();
    Begin(TProfileSection::FillBackground);
    // The background stays white until both the page and the kernel are ready; after that it is
    // the $bgcolor global.
    const bool blank = m_pageNotReady || !Kernel().ready();
    m_backBuffer.fillRect({0, 0, client.width, client.height},
                          blank ? kWhite : static_cast<TColor>(GlobalInt("$bgcolor")));
    End(TProfileSection::FillBackground);
    Begin(TProfileSection::DrawSprites);
    ScreenSprites().drawList(m_backBuffer);
    End(TProfileSection::DrawSprites);
    Begin(TProfileSection::Present);
    if (m_statusBar) {
        // The status strip is painted after the sprites, so no sprite covers it. The window gets
        // the whole buffer and crops it to the client.
        m_backBuffer.fillRect({0, m_gameArea.height, client.width, client.height}, kStatusBarColor);
    }
    m_window.present(m_backBuffer.pixels(), client);
    End(TProfileSection::Present);
}

void TGameScreen::run(const std::string& text) { Eval(text); }

void TGameScreen::pauseStart() {
    // Nothing happens in design mode or when the screen is already paused, so doPause runs once
    // per pause. drawAll then shows the paused state.
    if (m_designMode || m_paused) return;
    m_paused = true;
    run("if($frameManager) $frameManager.doPause();");
    drawAll();
}

void TGameScreen::pauseEnd() {
    if (m_designMode || !m_paused) return;
    m_paused = false;
    run("if($frameManager) $frameManager.doPauseEnd();");
    drawAll();
}

void TGameScreen::mousePress(TMouseButtons held, std::int32_t x, std::int32_t y) {
    // While the system starts there is nothing to click on and nothing to run.
    if (!Kernel().ready()) return;
    m_held = held;
    if (held.right) {
        m_rightPress = {x, y};
        m_rightPressRecorded = true;
    }
    // Hit-tests a 1x1 rectangle at the pointer. Each owner hit gets mouseDown with
    // $_tmp_cur_select set to it. When none is hit, $_tmp_cur_select is reset to 0 and
    // $_mouse_event.onDown runs. The text in where (for example "12,34,1,0);") closes the call.
    const std::vector<TfObject*> owners = ScreenSprites().hitTest(m_backBuffer, {x, y, x + 1, y + 1});
    const std::string where = std::to_string(x) + "," + std::to_string(y) + "," + (held.left ? "1" : "0") + "," +
                              (held.right ? "1" : "0") + ");";
    if (owners.empty()) {
        run("$_tmp_cur_select=0;if ($_mouse_event) $_mouse_event.onDown (" + where);
    } else {
        for (TfObject* owner : owners) {
            TValue object;
            SetObject(object, owner);
            SetGlobal("$_tmp_cur_select", object);
            Release(object);
            run("$_tmp_cur_select.mouseDown(" + where);
        }
    }
    if (m_designMode && singleStep) singleStep();
}

void TGameScreen::mouseMove(TMouseButtons held, std::int32_t x, std::int32_t y) {
    if (m_pageNotReady || !Kernel().ready()) return;
    const double now = NowMs();
    // A move more than a second after the previous one restarts the drag origin at this point.
    if (now - m_lastMove > 1000.0) m_dragFrom = {x, y};
    if (m_designMode) {
        // Design mode snaps positions to an 8-pixel grid; for example, 13 gives 8.
        SetGlobalInt("$mouseX", x / 8 * 8);
        SetGlobalInt("$mouseY", y / 8 * 8);
    }
    m_held = held;
    // With no button held, the position is kept as the candidate for a right press, not yet
    // recorded.
    if (!held.left && !held.right) {
        m_rightPress = {x, y};
        m_rightPressRecorded = false;
    } else {
        m_rightPress = {-10, -10};
        // Drag globals are set only when the pointer moved from the drag origin. Design mode steps
        // twice per move, while a running game gets one idle pass.
        if (TPoint{x, y} != m_dragFrom) {
            if (!m_designMode) {
                SetGlobalInt("$mouseX", x);
                SetGlobalInt("$mouseY", y);
            }
            SetGlobalInt("$mouseSX", m_dragFrom.x);
            SetGlobalInt("$mouseSY", m_dragFrom.y);
            SetGlobalInt("$leftButton", held.left ? 1 : 0);
            SetGlobalInt("$rightButton", held.right ? 1 : 0);
            if (m_designMode) {
                if (singleStep) {
                    singleStep();
                    singleStep();
                }
            } else if (idlePass) {
                idlePass();
            }
        }
    }
    // The origin becomes this position, snapped in design mode. $mouseSX and $mouseSY therefore
    // hold the previous move's position, not the press point.
    m_dragFrom = m_designMode ? TPoint{x / 8 * 8, y / 8 * 8} : TPoint{x, y};
    m_lastMove = now;
}

void TGameScreen::mouseRelease(TMouseButtons released, std::int32_t x, std::int32_t y) {
    if (!Kernel().ready()) return;
    if (released.left) m_held.left = false;
    if (released.right) {
        m_held.right = false;
        // The popup menu of design mode belongs to the page editor, which this program
        // does not have: a right click there only inspects.
        m_rightPressRecorded = false;
        // A right release runs inspect on the last selected object. The release position is not
        // used.
        run("if ($_tmp_cur_select) $_tmp_cur_select.inspect();");
        if (m_designMode && singleStep) singleStep();
    }
    (void)x;
    (void)y;
}

void TGameScreen::windowResized(TSize client) {
    // m_resizing is set while this screen itself resizes the window, and a resize reported in that
    // time is ignored.
    if (m_resizing) return;
    const std::int32_t bar = m_statusBar ? kStatusBarHeight : 0;
    // A resizable screen follows the window and publishes the new size. Otherwise the window is
    // forced back to $screenWidth and $screenHeight when both are positive, or else to the current
    // area. For example, dragging to 600x450 with globals of 560x400 resets the client to 560x400
    // plus the bar.
    if (m_resizable) {
        m_gameArea = {client.width, std::max(client.height - bar, 0)};
        SetGlobalInt("$screenWidth", m_gameArea.width);
        SetGlobalInt("$screenHeight", m_gameArea.height);
    } else {
        m_resizing = true;
        const TSize wanted{GlobalInt("$screenWidth"), GlobalInt("$screenHeight")};
        if (wanted.width > 0 && wanted.height > 0) m_gameArea = wanted;
        m_window.setClientSize(clientSize());
        m_resizing = false;
    }
    ensureBackBuffer();
    if (m_designMode) drawAll();
}

void TGameScreen::windowMoved(TPoint position) {
    if (!Kernel().ready()) return;
    SetGlobalInt("$windowX", position.x);
    SetGlobalInt("$windowY", position.y);
}

void TGameScreen::publishWindowState(bool fullScreen) {
    const TPoint position = m_window.position();
    SetGlobalInt("$windowX", position.x);
    SetGlobalInt("$windowY", position.y);
    SetGlobalInt("$fullScreen", fullScreen ? 1 : 0);
    // Scripts learn the game area's size from these before any resize has happened.
    SetGlobalInt("$screenWidth", m_gameArea.width);
    SetGlobalInt("$screenHeight", m_gameArea.height);
}

void TGameScreen::ensureBackBuffer() {
    const TSize client = clientSize();
    // The buffer only grows, always with 50 spare pixels, and never shrinks. For example, a client
    // of 620x420 with a buffer of 610x450 resizes it to 670x470.
    if (m_backBuffer.width() < client.width || m_backBuffer.height() < client.height) {
        m_backBuffer.resize(client.width + 50, client.height + 50);
    }
}

void TGameScreen::busyTick(bool force) {
    // The tick runs only once a forced call has started it. When the counter passes 1000 it keeps
    // its low 3 bits (1001 gives 1), so the on/off parity carries on. The 16x8 square is presented
    // over the last frame without a redraw.
    if (!force && !m_busyActive) return;
    m_busyActive = true;
    if (++m_busyCounter > 1000) m_busyCounter &= 7;
    const TSize client = clientSize();
    ensureBackBuffer();
    m_backBuffer.fillRect({client.width - 24, client.height - 16, client.width - 8, client.height - 8},
                          (m_busyCounter & 1) != 0 ? kBusyOn : kBusyOff);
    m_window.present(m_backBuffer.pixels(), client);
}

void TGameScreen::setSize(std::int32_t width, std::int32_t height, bool resizable) {
    m_resizable = resizable;
    // A game area of no pixels, or one larger than any desktop, is not a size to make.
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (width == m_gameArea.width && height == m_gameArea.height) return;
    m_gameArea = {width, height};
    m_resizing = true;
    m_window.setClientSize(clientSize());
    m_resizing = false;
    ensureBackBuffer();
}

void TGameScreen::setPosition(std::int32_t x, std::int32_t y) {
    const TPoint now = m_window.position();
    // The window is moved only when the position differs.
    if (now.x != x || now.y != y) m_window.moveTo({x, y});
}

void TGameScreen::setDrawMode(std::int32_t mode) {
    // Modes outside 1..3 are ignored.
    if (mode >= 1 && mode <= 3) m_drawMethod = static_cast<TDrawMethod>(mode);
}

void TGameScreen::setStatusBarVisible(bool visible) {
    if (visible == m_statusBar) return;
    // The game area is kept, and the window grows or shrinks by the strip's height.
    m_statusBar = visible;
    m_resizing = true;
    m_window.setClientSize(clientSize());
    m_resizing = false;
    ensureBackBuffer();
}

}  // namespace varno
