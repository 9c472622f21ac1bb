// The loader window's timer on a fake clock: progress, the switch to running frames, closing.
#include <gtest/gtest.h>

#include "runtime/Clock.h"
#include "runtime/host/headless/HeadlessDebugControl.h"
#include "runtime/host/headless/HeadlessWindowChrome.h"
#include "tools/LoaderWindow.h"
#include "tools/ToolsChrome.h"

namespace varno {
namespace {

class LoaderWindowTest : public ::testing::Test {
protected:
    LoaderWindowTest() {
        debug.setAutoRun(false);
        loader.setPictureSize(400, 100);
    }
    // Runs idle passes every 10 ms up to ms after now.
    void idleFor(double ms) {
        for (double t = 0; t < ms; t += 10) {
            clock.advance(10);
            loader.timerPass();
        }
    }

    TFakeClock clock;
    THeadlessDebugControl debug;
    bool started = false;
    TLoaderWindow loader{clock, debug, [this] { return started; }};
};

TEST_F(LoaderWindowTest, TheBarGrowsWithTheElapsedTimeOverTwoSeconds) {
    loader.show();
    EXPECT_TRUE(loader.visible());
    idleFor(500);
    EXPECT_EQ(loader.progressWidth(), 100);  // 500 ms of 2000 over 400 pixels
    idleFor(1000);
    EXPECT_EQ(loader.progressWidth(), 300);
    EXPECT_FALSE(debug.autoRun());
    EXPECT_TRUE(loader.timerOn());
}

TEST_F(LoaderWindowTest, AfterTwoSecondsFramesStartOnceStartUpHasFinished) {
    loader.show();
    idleFor(2500);
    EXPECT_TRUE(loader.visible()) << "start-up is still running";
    EXPECT_FALSE(debug.autoRun());
    started = true;
    idleFor(100);
    EXPECT_FALSE(loader.visible());
    EXPECT_FALSE(loader.timerOn());
    EXPECT_TRUE(debug.autoRun());
    // The timer is off: a later pause of the game is left alone.
    debug.setAutoRun(false);
    idleFor(500);
    loader.tick();
    EXPECT_FALSE(debug.autoRun());
}

TEST_F(LoaderWindowTest, TicksComeEveryHundredMillisecondsAndFromErrorReports) {
    loader.show();
    clock.advance(50);
    loader.timerPass();
    EXPECT_EQ(loader.progressWidth(), 0) << "the timer has not ticked yet";
    loader.tick();  // an error report ticks it at once
    EXPECT_EQ(loader.progressWidth(), 10);
}

TEST_F(LoaderWindowTest, NothingHappensWhileTheProgramIsClosing) {
    started = true;
    loader.show();
    loader.setProgramClosing();
    idleFor(3000);
    EXPECT_FALSE(debug.autoRun());
    EXPECT_EQ(loader.progressWidth(), 0);
}

TEST_F(LoaderWindowTest, ClosingHidesItAndRaisesTheClosedFlag) {
    loader.show();
    EXPECT_FALSE(loader.closed());
    loader.close();
    EXPECT_FALSE(loader.visible());
    EXPECT_TRUE(loader.closed());
}

TEST_F(LoaderWindowTest, TheChromeShowsTheLoaderAndPassesEveryTextOn) {
    THeadlessWindowChrome inner;
    TToolsChrome chrome(&inner, loader);
    chrome.showLoaderWindow();  // the frame loop after an error
    EXPECT_TRUE(loader.visible());
    EXPECT_EQ(inner.loaderWindowShown(), 1);
    chrome.setCaption(TWindowKind::Loader, "Usr\\page1.cmml");
    chrome.setCaption(TWindowKind::Main, "Game 1.0");
    chrome.setPreemptionLabel("Preempted");
    EXPECT_EQ(chrome.loaderCaption(), "Usr\\page1.cmml");
    EXPECT_EQ(inner.caption(TWindowKind::Loader), "Usr\\page1.cmml");
    EXPECT_EQ(inner.caption(TWindowKind::Main), "Game 1.0");
    EXPECT_EQ(inner.preemptionLabel(), "Preempted");
}

}  // namespace
}  // namespace varno
