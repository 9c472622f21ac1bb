// The frame loop's schedule, driven by a fake clock, the headless host and a recording root.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "base/MessageBox.h"
#include "runtime/FrameLoop.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/host/headless/HeadlessHost.h"

namespace varno {
namespace {

// Records what the loop asked of the root process, frame by frame.
struct TRecordingRoot : IRootRunner {
    // Setting this false makes hasRoot report no root, one of the pause reasons tested below.
    bool root = true;
    std::vector<int> doDraw;  // "$_doDraw" of each run frame
    // DrawFlag() is sampled on entry to each run, so it shows whether that frame was the one to be
    // drawn.
    std::vector<bool> drawFlagAtRun;
    std::vector<std::int32_t> budgets;
    // Runs inside runRoot, so a test can throw from a frame, request a page or nest a step there.
    std::function<void()> duringRun;  // what the frame's script does

    bool hasRoot() override { return root; }
    void setDoDraw(std::int32_t value) override { doDraw.push_back(value); }
    void runRoot(std::int32_t budget) override {
        budgets.push_back(budget);
        drawFlagAtRun.push_back(DrawFlag());
        if (duringRun) duringRun();
    }
    std::string statisticsLine() override { return " stats"; }
};

struct FrameLoopTest : ::testing::Test {
    THeadlessHost headless;  // on the fake clock
    TFakeClock& clock = headless.fakeClock();
    THeadlessScreen& screen = headless.screen();
    TRecordingRoot root;

    // ProcessGlobals is shared by every test; resetting stopped and preempted keeps one test's
    // flags out of the next.
    void TearDown() override {
        ProcessGlobals().stopped = false;
        ProcessGlobals().preempted = false;
    }
    const std::string& caption() { return headless.chrome().caption(TWindowKind::Debugger); }
};

TEST_F(FrameLoopTest, RunsDueFramesAndDrawsOnlyTheLast) {
    clock.set(1000);
    TFrameLoop loop(headless.host(), root);
    // The due time is the construction time; 40 ms over a 17 ms period gives 2 due frames, and the
    // next due time is 1000 + 2 * 17 = 1034.
    clock.set(1000 + 40);  // 40 ms after the due time: two whole periods
    EXPECT_FALSE(loop.main());
    // Only the last frame of a batch is drawn: $_doDraw is 0 then 1, and the draw flag matches at
    // each run.
    EXPECT_EQ(root.doDraw, (std::vector<int>{0, 1}));
    EXPECT_EQ(root.drawFlagAtRun, (std::vector<bool>{false, true}));
    EXPECT_EQ(root.budgets, (std::vector<std::int32_t>{kRunBudget, kRunBudget}));
    EXPECT_EQ(kRunBudget, 123456);
    EXPECT_DOUBLE_EQ(loop.nextFrameTime(), 1034);
    EXPECT_EQ(screen.spriteClears(), 1);
    EXPECT_EQ(screen.framesDrawn(), 1);
    // The drawn frame is the second of the batch.
    EXPECT_EQ(screen.lastFrameDrawn(), 2);
    EXPECT_EQ(loop.drawnFrames(), 1);
    EXPECT_EQ(loop.frameCount(), 2);
    // The caption carries the ten-place timing history, here 2 frames then nine zeros, followed by
    // the root's statistics line.
    EXPECT_EQ(caption(), "0:2000000000 stats");
    EXPECT_EQ(headless.chrome().preemptionLabel(), "not Preempted");

    // The profiler saw one batch, two root runs and one drawing phase.
    const THeadlessProfiler& profiler = headless.profiler();
    EXPECT_EQ(profiler.passes(TProfileSection::FrameBatch), 1);
    EXPECT_EQ(profiler.passes(TProfileSection::RootRun), 2);
    EXPECT_EQ(profiler.passes(TProfileSection::Draw), 1);
    // Depth 0 means every begin of the batch was matched by an end.
    EXPECT_EQ(profiler.depth(TProfileSection::FrameBatch), 0);
}

TEST_F(FrameLoopTest, LateCallRunsTheCapAndDropsTheBacklog) {
    TFrameLoop loop(headless.host(), root);
    // 1000 / 17 is 58 whole periods; only the cap of 7 frames runs, and the next due time moves to
    // 58 * 17 = 986 instead of staying behind.
    clock.advance(1000);  // 58 periods late
    loop.main();
    EXPECT_EQ(root.doDraw.size(), 7u);
    EXPECT_DOUBLE_EQ(loop.nextFrameTime(), 58 * 17);
    // History places hold '0' plus the count, and '0' is 48, so 106 records the 58 due frames, not
    // the 7 that ran.
    EXPECT_EQ(loop.timingHistory()[0], static_cast<char>(106));
    // The next call is on schedule again: no catch-up burst.
    clock.set(58 * 17 + 17);
    loop.main();
    // One period later exactly one more frame runs.
    EXPECT_EQ(root.doDraw.size(), 8u);
}

TEST_F(FrameLoopTest, EarlyCallRunsNothingButKeepsTheBookkeeping) {
    TFrameLoop loop(headless.host(), root);
    // 16 ms is short of the 17 ms period, so no frame is due; the sound is still fed and the clock
    // sleeps once.
    clock.advance(16);
    EXPECT_FALSE(loop.main());
    EXPECT_TRUE(root.doDraw.empty());
    EXPECT_EQ(screen.framesDrawn(), 0);
    EXPECT_EQ(headless.sound().feeds(), 1);
    EXPECT_EQ(clock.sleeps(), 1);
    EXPECT_EQ(caption(), "0:0000000000 stats");
}

TEST_F(FrameLoopTest, HistoryIsARingOfTenCounts) {
    TFrameLoop loop(headless.host(), root);
    for (int call = 0; call < 12; ++call) {
        // The clock moves by 0, 17 and 34 ms in turn, so the calls see 0, 1 and 2 due frames.
        clock.advance(17 * (call % 3));
        loop.main();
    }
    // Counts 0,1,2,0,1,2,0,1,2,0; the 11th and 12th calls (1 and 2) overwrite places 1 and 2.
    EXPECT_EQ(loop.timingHistory(), "1220120120");
}

TEST_F(FrameLoopTest, InactiveLoopFollowsTheClockAndResumesWithoutCatchUp) {
    TFrameLoop loop(headless.host(), root);
    headless.debug().setAutoRun(false);
    clock.advance(500);
    // main returns true while the loop is paused.
    EXPECT_TRUE(loop.main());
    EXPECT_TRUE(loop.main());
    EXPECT_EQ(screen.pauses(), 1);  // the pause hook acts once per change
    // While paused the due time follows the clock, so after resuming only the 17 ms since then
    // count.
    EXPECT_DOUBLE_EQ(loop.nextFrameTime(), 500);
    headless.debug().setAutoRun(true);
    clock.advance(17);
    loop.main();
    EXPECT_EQ(root.doDraw.size(), 1u);
    EXPECT_EQ(screen.resumes(), 1);
    EXPECT_FALSE(screen.paused());
}

TEST_F(FrameLoopTest, EachReasonToPauseStopsTheFrames) {
    struct TCase {
        const char* reason;
        std::function<void(THeadlessHost&, TRecordingRoot&)> set;
    };
    const TCase cases[] = {
        {"automatic run off", [](THeadlessHost& h, TRecordingRoot&) { h.debug().setAutoRun(false); }},
        {"debugger pause", [](THeadlessHost&, TRecordingRoot&) { ProcessGlobals().stopped = true; }},
        {"no root process", [](THeadlessHost&, TRecordingRoot& r) { r.root = false; }},
        {"inactive with deactivation pause",
         [](THeadlessHost& h, TRecordingRoot&) {
             h.pages().setDeactivationPause(true);
             h.screen().setApplicationActive(false);
         }},
    };
    // Each case gets a fresh host and root; stopped is reset because the debugger case sets it.
    for (const TCase& c : cases) {
        THeadlessHost host;
        TRecordingRoot game;
        ProcessGlobals().stopped = false;
        c.set(host, game);
        TFrameLoop loop(host.host(), game);
        host.fakeClock().advance(100);
        EXPECT_TRUE(loop.main()) << c.reason;
        EXPECT_TRUE(game.doDraw.empty()) << c.reason;
        EXPECT_EQ(host.screen().pauses(), 1) << c.reason;
        EXPECT_DOUBLE_EQ(loop.nextFrameTime(), 100) << c.reason;
    }
}

TEST_F(FrameLoopTest, InactiveApplicationRunsSlowerWithoutDeactivationPause) {
    TFrameLoop loop(headless.host(), root);
    screen.setApplicationActive(false);
    clock.advance(17);
    EXPECT_FALSE(loop.main());
    EXPECT_EQ(root.doDraw.size(), 1u);
    // Without the deactivation pause an inactive application still runs its frame, then sleeps 100
    // ms before the usual yield.
    EXPECT_EQ(clock.slept(), 100);
    EXPECT_EQ(clock.sleeps(), 2);  // 100 ms, then the yield
}

TEST_F(FrameLoopTest, CalibrationWindowTakesThePlaceOfFrames) {
    TFrameLoop loop(headless.host(), root);
    // While the calibration window is visible, main refreshes it instead of running frames, and
    // this is not counted as a pause.
    screen.setCalibrationVisible(true);
    clock.advance(100);
    EXPECT_FALSE(loop.main());
    EXPECT_EQ(screen.calibrationRefreshes(), 1);
    EXPECT_TRUE(root.doDraw.empty());
    EXPECT_EQ(screen.pauses(), 0);
}

TEST_F(FrameLoopTest, PageChangeEndsTheBatchAndIsCarriedOutBetweenFrames) {
    TFrameLoop loop(headless.host(), root);
    root.duringRun = [&] {
        // Five frames are due, but the request during the second run ends the batch after it; the
        // change is carried out only after the frame returns.
        if (root.doDraw.size() == 2) headless.pages().request("next.cmml");
        EXPECT_TRUE(headless.pages().carriedOut().empty()) << "never inside a frame";
    };
    clock.advance(17 * 5);
    loop.main();
    EXPECT_EQ(root.doDraw.size(), 2u);
    EXPECT_EQ(screen.framesDrawn(), 0);  // the drawn frame never ran
    EXPECT_FALSE(headless.pages().changePending());
    EXPECT_EQ(headless.pages().carriedOut(), (std::vector<std::string>{"next.cmml"}));
}

TEST_F(FrameLoopTest, PreemptionShowsInTheLabelUntilTheNextBatch) {
    TFrameLoop loop(headless.host(), root);
    // The label reflects the flag as the batch left it; with no script setting it, the next batch
    // shows "not Preempted".
    root.duringRun = [] { ProcessGlobals().preempted = true; };
    clock.advance(17);
    loop.main();
    EXPECT_EQ(headless.chrome().preemptionLabel(), "Preempted");
    root.duringRun = nullptr;
    clock.advance(17);
    loop.main();
    EXPECT_EQ(headless.chrome().preemptionLabel(), "not Preempted");
}

TEST_F(FrameLoopTest, FrameRateLimits) {
    TFrameLoop loop(headless.host(), root);
    // A 5 ms request leaves the period at 17.
    loop.setFrameRate(5);
    EXPECT_EQ(loop.framePeriod(), 17);
    loop.setFrameRate(33, 2);
    EXPECT_EQ(loop.framePeriod(), 33);
    EXPECT_EQ(loop.frameSkipCap(), 2);
    // A skip cap of 0 leaves the earlier cap of 2 in place.
    loop.setFrameRate(20, 0);
    EXPECT_EQ(loop.frameSkipCap(), 2);
}

TEST_F(FrameLoopTest, ErrorsOutsideRunsStopSoundAndReport) {
    TFrameLoop loop(headless.host(), root);
    // A general exception from the script is shown in a message box, stops the sound, leaves the
    // frame and shows the loader window.
    root.duringRun = [] { throw std::runtime_error("boom"); };
    clock.advance(17);
    TMessageCapture messages;
    loop.main();
    EXPECT_EQ(messages.text(), "Runtim Error:boom\n");
    EXPECT_TRUE(loop.soundStopped());
    EXPECT_FALSE(loop.inFrame());
    EXPECT_FALSE(loop.drawingStopped());
    EXPECT_EQ(headless.chrome().loaderWindowShown(), 1);
    clock.advance(17);
    root.duringRun = nullptr;
    const int feeds = headless.sound().feeds();
    loop.main();
    EXPECT_EQ(headless.sound().feeds(), feeds) << "the loop no longer feeds the sound";

    // A refused window operation goes to the log instead of a message box.
    root.duringRun = [] { throw EInvalidOperation("canvas"); };
    clock.advance(17);
    // Verbose logging is switched on so the log line reaches standard error, where it is captured.
    SetLogVerbose(true);
    testing::internal::CaptureStderr();
    loop.main();
    const std::string logged = testing::internal::GetCapturedStderr();
    SetLogVerbose(false);
    EXPECT_EQ(logged, "Runtim Error:canvas\n");
    // The message count is still 1: the invalid operation went only to the log.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(loop.drawingStopped());
    EXPECT_EQ(headless.chrome().loaderWindowShown(), 2);
    root.duringRun = nullptr;
    clock.advance(17);
    loop.main();
    EXPECT_EQ(screen.framesDrawn(), 1);  // never redraws after an invalid operation
}

// The single step: one drawn frame at once, off the schedule; never inside another step,
// never without a root; an error is shown as the loop shows it.
TEST_F(FrameLoopTest, RunFrameRunsOneDrawnFrameAtOnce) {
    TFrameLoop loop(headless.host(), root);
    // runFrame clears the preempted flag, as the check after it shows.
    ProcessGlobals().preempted = true;
    root.duringRun = [&] { loop.runFrame(); };  // a nested step does nothing
    loop.runFrame();
    EXPECT_FALSE(ProcessGlobals().preempted);
    EXPECT_EQ(root.doDraw, (std::vector<int>{1}));
    EXPECT_EQ(root.drawFlagAtRun, (std::vector<bool>{true}));
    EXPECT_EQ(root.budgets, (std::vector<std::int32_t>{kRunBudget}));
    EXPECT_EQ(screen.spriteClears(), 1);
    EXPECT_EQ(screen.framesDrawn(), 1);
    EXPECT_EQ(loop.frameCount(), 0) << "a step is not a scheduled frame";

    root.root = false;
    // With no root the step does nothing: the budget list keeps its single entry.
    loop.runFrame();
    EXPECT_EQ(root.budgets.size(), 1u);

    root.root = true;
    root.duringRun = [] { throw std::runtime_error("step"); };
    TMessageCapture messages;
    // An error in a step is shown the same way as an error in the loop.
    loop.runFrame();
    EXPECT_EQ(messages.text(), "Runtim Error:step\n");
    root.duringRun = nullptr;
    loop.runFrame();  // the running flag was cleared by the error
    // The third budget shows this step ran, so the error did not leave the step marked as running.
    EXPECT_EQ(root.budgets.size(), 3u);
}

TEST_F(FrameLoopTest, ClockJumpFarAheadDoesNotOverflow) {
    TFrameLoop loop(headless.host(), root);
    // Even 1e300 ms ahead, the due count is held to the cap of 7.
    clock.advance(1e300);
    loop.main();
    EXPECT_EQ(root.doDraw.size(), 7u);
}

TEST_F(FrameLoopTest, AnIncompleteHostIsRefused) {
    THost host = headless.host();
    host.sound = nullptr;
    try {
        // The constructor checks the host and throws EVarno naming the first missing part.
        TFrameLoop loop(host, root);
        FAIL() << "an incomplete host was taken";
    } catch (const EVarno& e) {
        EXPECT_STREQ(e.what(), "the host has no sound feed");
    }
}

}  // namespace
}  // namespace varno
