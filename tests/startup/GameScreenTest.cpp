// The game screen over a booted kernel: background, pause hooks, the mouse road to scripts, sizes, the busy mark.
#include <gtest/gtest.h>

#include "KernelFixture.h"
#include "graphics/draw/FontRasterizer.h"
#include "graphics/screen/GameScreen.h"
#include "runtime/Kernel.h"
#include "runtime/host/headless/HeadlessHost.h"

namespace varno {
namespace {

// Boots the kernel, attaches a headless host and builds the screen on a fake window; TearDown
// undoes these in reverse, destroying the screen before the host is detached.
class GameScreen : public test::TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        Boot();
        Kernel().setHost(m_host.host());
        m_screen = std::make_unique<TGameScreen>(m_window, PlatformFonts());
    }
    void TearDown() override {
        m_screen.reset();
        Kernel().setHost({});
        TKernelFixture::TearDown();
    }

    // Reads the presented pixels, not the frame being drawn.
    std::uint32_t shownAt(std::int32_t x, std::int32_t y) { return m_screen->shownPixels().at(x, y); }
    std::int32_t globalInt(const std::string& name) { return ToInt(global(name)); }

    THeadlessHost m_host;
    THeadlessScreenWindow m_window;
    std::unique_ptr<TGameScreen> m_screen;
};

TEST_F(GameScreen, TheBackgroundIsWhiteUntilAPageRunsThenTheScriptsColour) {
    // $bgcolor is set, yet the first draw is white because the page is still marked not ready.
    run("$bgcolor = 255;");
    m_screen->drawAll();
    EXPECT_EQ(shownAt(10, 10), 0xFFFFFFFFu);
    m_screen->setPageNotReady(false);
    m_screen->drawAll();
    EXPECT_EQ(shownAt(10, 10), 0xFF0000FFu);
    // One present per drawAll.
    EXPECT_EQ(m_window.presents(), 2);
    // The status bar's strip lies below the game area, inside the client area.
    EXPECT_EQ(m_screen->shownPixels().height, m_screen->gameArea().height + TGameScreen::kStatusBarHeight);
    EXPECT_NE(shownAt(10, m_screen->gameArea().height + 2), 0xFF0000FFu);
}

TEST_F(GameScreen, PauseHooksRunOncePerChange) {
    // $frameManager = this makes this object receive doPause and doPauseEnd.
    run("function doPause() { $pauses = $pauses + 1; }"
        "function doPauseEnd() { $resumes = $resumes + 1; }"
        "$pauses = 0; $resumes = 0; $frameManager = this;");
    // Traced: this end is ignored, the three starts run doPause once, and of the two ends only the
    // first runs doPauseEnd.
    m_screen->pauseEnd();  // not paused: nothing
    m_screen->pauseStart();
    m_screen->pauseStart();
    m_screen->pauseStart();
    EXPECT_EQ(globalInt("$pauses"), 1);
    m_screen->pauseEnd();
    m_screen->pauseEnd();
    EXPECT_EQ(globalInt("$resumes"), 1);
    // After setDesignMode(true) another start is ignored, so $pauses stays 1.
    m_screen->setDesignMode(true);  // design mode: the hooks do nothing
    m_screen->pauseStart();
    EXPECT_EQ(globalInt("$pauses"), 1);
}

TEST_F(GameScreen, APressOnNothingCallsTheMouseEventObject) {
    // $_mouse_event receives onDown when the press hits no sprite, with the buttons as 1 and 0.
    run("function onDown(x, y, l, r) { $down = \"\" + x + \",\" + y + \",\" + l + \",\" + r; }"
        "$_mouse_event = this; $_tmp_cur_select = 5;");
    m_screen->mousePress({true, false}, 12, 34);
    EXPECT_EQ(globalText("$down"), "12,34,1,0");
    // The press also resets $_tmp_cur_select from 5 to 0.
    EXPECT_EQ(globalInt("$_tmp_cur_select"), 0);
}

TEST_F(GameScreen, APressOnSpritesCallsTheirOwnersInHitOrder) {
    Kernel().setDrawFlag(true);
    const std::string owner =
        "extends classes.scr.Sprite;"
        "function mouseDown(x, y, l, r) { $hits = $hits + name + \"(\" + x + \",\" + y + \",\" + r + \")\"; }";
    ASSERT_EQ(Eval(owner + "name = \"back\"; fillRect(0, 0, 50, 50, 255, 5); $_a = this;"), kEvalOk);
    ASSERT_EQ(Eval(owner + "name = \"front\"; fillRect(20, 20, 40, 40, 255, 0); fillRect(0, 0, 30, 30); $_b = this;"),
              kEvalOk);
    run("$hits = \"\";");
    // At (25, 25) both sprites are hit, and back's mouseDown runs before front's.
    m_screen->mousePress({false, true}, 25, 25);
    EXPECT_EQ(globalText("$hits"), "back(25,25,1)front(25,25,1)");  // list order, each owner once
    run("$hits = \"\";");
    m_screen->mousePress({true, false}, 45, 45);
    // At (45, 45) only back is hit, and $_tmp_cur_select now holds an object instead of 0.
    EXPECT_EQ(globalText("$hits"), "back(45,45,0)");
    EXPECT_EQ(global("$_tmp_cur_select").tag, tvObject);
}

TEST_F(GameScreen, DragsWriteTheMouseVariablesAndMovesWithoutButtonsDoNot) {
    m_screen->setPageNotReady(false);
    run("$mouseX = -1; $mouseY = -1;");
    // A move with no button down writes no mouse variable.
    m_screen->mouseMove({}, 5, 6);
    EXPECT_EQ(globalInt("$mouseX"), -1);
    int passes = 0;
    // idlePass counts the game passes run while dragging.
    m_screen->idlePass = [&passes] { ++passes; };
    // The first drag move takes the last known position (5, 6) as the drag start and runs one game
    // pass.
    m_screen->mouseMove({true, false}, 20, 30);
    EXPECT_EQ(globalInt("$mouseX"), 20);
    EXPECT_EQ(globalInt("$mouseY"), 30);
    EXPECT_EQ(globalInt("$mouseSX"), 5);  // where the drag started
    EXPECT_EQ(globalInt("$mouseSY"), 6);
    EXPECT_EQ(globalInt("$leftButton"), 1);
    EXPECT_EQ(passes, 1);  // the game goes on while the mouse is dragged
    // After more than a second without moves the drag starts again where the mouse is.
    m_host.fakeClock().advance(1500);
    m_screen->mouseMove({true, false}, 40, 50);
    EXPECT_EQ(passes, 1);
    m_screen->mouseMove({true, false}, 41, 50);
    EXPECT_EQ(globalInt("$mouseSX"), 40);
}

TEST_F(GameScreen, SizesDrawModesAndTheStatusBar) {
    m_screen->setSize(320, 200, false);
    EXPECT_EQ(m_screen->gameArea(), (TSize{320, 200}));
    // The window's client area adds the status bar height below the game area.
    EXPECT_EQ(m_window.clientSize(), (TSize{320, 200 + TGameScreen::kStatusBarHeight}));
    m_screen->setStatusBarVisible(false);  // the game keeps its height, the window shrinks
    EXPECT_EQ(m_window.clientSize(), (TSize{320, 200}));
    // Not resizable: a resize from outside snaps back to the script's size.
    run("$screenWidth = 320; $screenHeight = 200;");
    // With the screen not resizable the game area stays 320 by 200.
    m_screen->windowResized({500, 400});
    EXPECT_EQ(m_screen->gameArea(), (TSize{320, 200}));
    m_screen->setResizable(true);
    // Once resizable, the new size is written to the script's $screenWidth and $screenHeight.
    m_screen->windowResized({500, 400});
    EXPECT_EQ(globalInt("$screenWidth"), 500);
    EXPECT_EQ(globalInt("$screenHeight"), 400);

    // Modes 2 and 4 select method B; 3 and 0 select C.
    for (const auto& [mode, method] : {std::pair{2, TDrawMethod::B}, std::pair{4, TDrawMethod::B},
                                       std::pair{3, TDrawMethod::C}, std::pair{0, TDrawMethod::C}}) {
        m_screen->setDrawMode(mode);
        EXPECT_EQ(m_screen->drawMethod(), method) << mode;
    }
}

TEST_F(GameScreen, TheBusyMarkBlinksOnlyOnceStarted) {
    const TSize client = m_screen->clientSize();
    // The mark is read from the drawn frame, 16 pixels from the right edge and 12 from the bottom.
    const auto mark = [&] { return m_screen->frame().at(client.width - 16, client.height - 12); };
    // Before busyTick(true) a tick presents nothing.
    m_screen->busyTick(false);
    EXPECT_EQ(m_window.presents(), 0);
    m_screen->busyTick(true);
    EXPECT_EQ(mark(), 0xFF11FF11u);
    // The next tick switches the mark to its other colour.
    m_screen->busyTick(false);
    EXPECT_EQ(mark(), 0xFF001100u);
    m_screen->busyEnd();
    // After busyEnd a tick presents nothing, leaving only the two presents of the ticks before it.
    m_screen->busyTick(false);
    EXPECT_EQ(m_window.presents(), 2);
}

}  // namespace
}  // namespace varno
