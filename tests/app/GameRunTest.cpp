// The game run: the idle loop over the frame loop, and the program run headless for a few frames.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "app/IdleLoop.h"
#include "runtime/FrameLoop.h"
#include "runtime/host/headless/HeadlessHost.h"
#include "support/TestSupport.h"

extern char** environ;

namespace varno {
namespace {

namespace fs = std::filesystem;

// A root process that only counts its runs.
struct TCountingRoot : IRootRunner {
    bool root = true;
    int runs = 0;
    bool hasRoot() override { return root; }
    void setDoDraw(std::int32_t) override {}
    void runRoot(std::int32_t) override { ++runs; }
    std::string statisticsLine() override { return {}; }
};

TEST(IdleLoop, SteppedClockRunsOneFramePerPass) {
    struct TCase {
        std::int64_t frames;
        int period;
    };
    for (const TCase c : {TCase{0, 17}, TCase{1, 17}, TCase{5, 17}, TCase{4, 33}}) {
        THeadlessHost headless;
        TCountingRoot root;
        TFrameLoop loop(headless.host(), root);
        loop.setFrameRate(c.period);
        TIdleSchedule schedule;
        schedule.steppedClock = &headless.fakeClock();
        schedule.frames = c.frames;
        EXPECT_EQ(DriveFrameLoop(loop, headless.clock(), schedule), c.frames);
        EXPECT_EQ(root.runs, c.frames) << c.frames;
        EXPECT_EQ(loop.frameCount(), c.frames);
        EXPECT_EQ(headless.screen().framesDrawn(), c.frames);  // each batch is one frame, and drawn
        EXPECT_DOUBLE_EQ(headless.fakeClock().nowMs(), static_cast<double>(c.frames * c.period));
    }
}

TEST(IdleLoop, WithoutARootTheLoopIdlesThroughThePeriods) {
    THeadlessHost headless;
    TCountingRoot root;
    root.root = false;
    TFrameLoop loop(headless.host(), root);
    TIdleSchedule schedule;
    schedule.steppedClock = &headless.fakeClock();
    schedule.frames = 10;
    EXPECT_EQ(DriveFrameLoop(loop, headless.clock(), schedule), 10);
    EXPECT_EQ(root.runs, 0);
    EXPECT_EQ(headless.screen().framesDrawn(), 0);
    EXPECT_EQ(headless.screen().pauses(), 1);
    EXPECT_DOUBLE_EQ(loop.nextFrameTime(), 170);  // the schedule follows the clock while idle
}

TEST(IdleLoop, InterruptionEndsTheLoopBeforeTheNextPass) {
    THeadlessHost headless;
    TCountingRoot root;
    TFrameLoop loop(headless.host(), root);
    TIdleSchedule schedule;
    schedule.steppedClock = &headless.fakeClock();
    schedule.interrupted = [&root] { return root.runs >= 3; };
    EXPECT_EQ(DriveFrameLoop(loop, headless.clock(), schedule), 3);
    EXPECT_EQ(root.runs, 3);
}

TEST(IdleLoop, RealTimePassesWaitForTheNextFrame) {
    THeadlessHost headless(TClockKind::Steady);
    TCountingRoot root;
    TFrameLoop loop(headless.host(), root);
    loop.setFrameRate(10);
    TIdleSchedule schedule;
    schedule.interrupted = [&root] { return root.runs >= 3; };
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t passes = DriveFrameLoop(loop, headless.clock(), schedule);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
    // A pass that finds no frame due sleeps until one is, so there are few empty passes.
    EXPECT_LE(passes, 3 * 3) << "passes that found nothing to do";
}

// ---- The program itself ----

fs::path Program() { return fs::path(VARNO_BINARY_DIR) / "varno"; }

struct TProgramRun {
    int status = -1;     // exit status; -1 when the program did not exit by itself
    std::string err;
};

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built: " << Program();
        fs::create_directory_symlink(fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".." / "Kernel"),
                                     m_root.path() / "Kernel");
    }

    // Starts the program in the program directory with the arguments; when signalAfter is
    // given, sends SIGTERM once that much time has passed. Waits for the end.
    TProgramRun run(std::vector<std::string> args, std::optional<std::chrono::milliseconds> signalAfter = {}) {
        const fs::path err = m_root.path() / "stderr.txt";
        args.insert(args.begin(), {Program().string(), "--root", m_root.path().string()});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        TProgramRun result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return result;
        }
        if (signalAfter) {
            std::this_thread::sleep_for(*signalAfter);
            kill(pid, SIGTERM);
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.err = test::ReadBytes(err);
        return result;
    }

private:
    test::TTempDir m_root;
};

TEST_F(GameRun, HeadlessRunOfAFewFramesEndsWithStatusZero) {
    const TProgramRun run = this->run({"--headless", "--frames", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(GameRun, WithoutHeadlessANoticeSaysTheWindowIsNotBuilt) {
    const TProgramRun run = this->run({"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "varno: the game window is not built yet; running headless\n");
}

TEST_F(GameRun, TerminationEndsARunWithoutAFrameLimitCleanly) {
    const TProgramRun run = this->run({"--headless"}, std::chrono::milliseconds(300));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(GameRun, WithoutAKernelTheRunFails) {
    test::TTempDir empty;
    const TProgramRun run = this->run({"--headless", "--frames", "1", "--root", empty.path().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the kernel did not start"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace varno
