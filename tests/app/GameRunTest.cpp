// The game run: the idle loop over the frame loop, and the program run headless for a few frames.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "app/IdleLoop.h"
#include "graphics/image/ImageFile.h"
#include "runtime/FrameLoop.h"
#include "runtime/host/headless/HeadlessHost.h"
#include "support/TestSupport.h"
#include "support/graphics/GoldenImage.h"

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

    // How a run is started besides its arguments: a launcher in front of the program
    // (xvfb-run), and environment variables set (NAME=VALUE) or removed (NAME=).
    struct TLaunch {
        std::vector<std::string> launcher;
        std::vector<std::string> environment;
    };

    // Starts the program in the program directory with the arguments; when signalAfter is
    // given, sends SIGTERM once that much time has passed. Waits for the end.
    TProgramRun run(std::vector<std::string> args, std::optional<std::chrono::milliseconds> signalAfter = {},
                    const TLaunch& launch = {}) {
        const fs::path err = m_root.path() / "stderr.txt";
        args.insert(args.begin(), {Program().string(), "--root", m_root.path().string()});
        args.insert(args.begin(), launch.launcher.begin(), launch.launcher.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const auto replaced = [&entry](const std::string& set) {
                return entry.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0;
            };
            if (std::none_of(launch.environment.begin(), launch.environment.end(), replaced)) variables.push_back(entry);
        }
        for (const std::string& set : launch.environment) {
            if (set.back() != '=') variables.push_back(set);
        }
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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

    fs::path file(const std::string& name) const { return m_root.path() / name; }

    void expectWindowShowsHeadlessPixels(const std::vector<std::string>& args, int status);

private:
    test::TTempDir m_root;
};

TEST_F(GameRun, HeadlessRunOfAFewFramesEndsWithStatusZero) {
    const TProgramRun run = this->run({"--headless", "--frames", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(GameRun, WithoutADisplayTheRunGoesOnHeadless) {
    const TProgramRun run = this->run({"--frames", "2"}, {}, {{}, {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("running headless"), std::string::npos) << run.err;
}

// The script draws every frame, so the run ends when its frames are used up, with the
// status that says so; the picture is the last frame drawn.
TEST_F(GameRun, AScriptDrawsTheGoldenPictureHeadless) {
    const fs::path shot = file("shot.png");
    const std::string script = test::DataPath("graphics/shapes.varno").string();
    const TProgramRun run =
        this->run({"--headless", "--script", script, "--frames", "10", "--screenshot", shot.string()});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("did not end within 10 frames"), std::string::npos) << run.err;
    test::ExpectMatchesGolden(ReadImageFile(shot.string()), "script_shapes");
}

// The real window under a virtual X display: below its menu bar it shows exactly the
// pixels the headless run of the same arguments draws; status is the runs' exit status.
void GameRun::expectWindowShowsHeadlessPixels(const std::vector<std::string>& args, int status) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path headlessShot = file("headless.png");
    const fs::path windowShot = file("window.png");
    std::vector<std::string> headlessArgs = {"--headless", "--screenshot", headlessShot.string()};
    headlessArgs.insert(headlessArgs.end(), args.begin(), args.end());
    ASSERT_EQ(this->run(headlessArgs).status, status);
    std::vector<std::string> windowArgs = {"--screenshot", windowShot.string()};
    windowArgs.insert(windowArgs.end(), args.begin(), args.end());
    // Leak checks see the X libraries' own allocations; the drawing is what is tested here.
    // xvfb-run's choice of a free display races with other virtual displays started at the
    // same moment (parallel test runs), so a failed start of the display is tried again.
    TProgramRun run;
    for (int attempt = 0; attempt < 3 && run.status != status; ++attempt) {
        run = this->run(windowArgs, {},
                        {{"xvfb-run", "-a", "-n", std::to_string(90 + getpid() % 400 + attempt * 7)},
                         {"SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"}});
    }
    ASSERT_EQ(run.status, status) << run.err;
    const TImage headless = ReadImageFile(headlessShot.string());
    const TImage window = ReadImageFile(windowShot.string());
    ASSERT_EQ(window.width, headless.width);
    ASSERT_GT(window.height, headless.height);
    const std::int32_t menuBar = window.height - headless.height;
    for (std::int32_t y = 0; y < headless.height; ++y) {
        for (std::int32_t x = 0; x < headless.width; ++x) {
            ASSERT_EQ(window.at(x, y + menuBar), headless.at(x, y)) << "at " << x << "," << y;
        }
    }
}

TEST_F(GameRun, TheWindowShowsTheHeadlessPixels) {
    expectWindowShowsHeadlessPixels({"--script", test::DataPath("graphics/shapes.varno").string(), "--frames", "10"},
                                    3);
}

// Without a page argument the window opens the default project on its main page.
TEST_F(GameRun, TheWindowOpensTheDefaultProject) {
    fs::copy(fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".." / "Usr"), file("Usr"),
             fs::copy_options::recursive);
    expectWindowShowsHeadlessPixels({"--frames", "60"}, 0);
    // The title page shows, not the white screen of a run without a page.
    EXPECT_NE(ReadImageFile(file("headless.png").string()).colorAt(5, 5), 0xFFFFFFu);
}

// The signal comes once the run is surely past start-up (which takes far longer under the
// sanitizers on a busy machine): before the handlers are in place it would kill the program.
TEST_F(GameRun, TerminationEndsARunWithoutAFrameLimitCleanly) {
    const TProgramRun run = this->run({"--headless"}, std::chrono::milliseconds(3000));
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
