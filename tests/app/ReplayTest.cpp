// Record and replay: the file format, and the program recording each sample game and replaying it exactly,
// a crash capsule replaying to its error, and the clear errors of files that do not fit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "services/replay/ReplayFile.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// ---- The file format ----

TRecording SampleRecording() {
    TRecording r;
    r.header.kind = TReplayKind::Capsule;
    r.header.kernelHash = -123456789;
    r.header.page = "Usr\\my games\\shooter.cmml";
    r.header.seedStart = 123459876;
    r.header.seedReady = 77;
    r.header.clockStart = 0.25;
    r.header.clockReady = 1234.5678901234567;
    for (std::int64_t f = 0; f < 3; ++f) {
        TRecordedFrame frame;
        frame.frame = f;
        frame.clock = 1234.5678901234567 + 16.666666666666668 * static_cast<double>(f);
        r.frames.push_back(frame);
    }
    const auto event = [](TInputEventKind kind) {
        TInputEvent e;
        e.frame = 1;
        e.kind = kind;
        return e;
    };
    TInputEvent key = event(TInputEventKind::KeyDown);
    key.key = 39;
    TInputEvent move = event(TInputEventKind::MouseMove);
    move.x = -5;
    move.y = 300;
    TInputEvent press = event(TInputEventKind::Release);
    press.button = TMouseButton::Right;
    TInputEvent stick = event(TInputEventKind::Joystick);
    stick.key = 1;
    stick.stickX = 65535;
    stick.stickButtons = 0x80000001u;
    TInputEvent answer = event(TInputEventKind::DialogAnswer);
    answer.text = "Ann # 100% \x82\xa0 ";  // blanks, a comment mark, a percent sign, Shift-JIS
    TInputEvent select = event(TInputEventKind::DialogAnswer);
    select.dialog = 1;
    select.choice = 3;
    r.frames[1].events = {key, move, press, stick, answer, select};
    r.frames[0].files = {{"Kernel\\resource.varnores", 0x0123456789abcdefULL}, {"..\\out side.txt", std::nullopt}};
    r.pictures[2] = 42;
    r.pictures[3] = 0xffffffffffffffffULL;
    r.error = TRecordedError{2, "Null has no method \"explode\"", {{"Usr\\Crash.varno", 410}, {"Usr\\A.varno", 7}}};
    r.log = {"Loading Page x", ""};
    r.pendingAnswers = {0, 2, 0};
    r.end = 3;
    return r;
}

TEST(ReplayFile, ARecordingReadsBackAsItWasWritten) {
    const TRecording written = SampleRecording();
    const TRecording read = ParseRecording(FormatRecording(written), "sample.varnorec");
    EXPECT_EQ(read.header.kind, TReplayKind::Capsule);
    EXPECT_EQ(read.header.kernelHash, written.header.kernelHash);
    EXPECT_EQ(read.header.page, written.header.page);
    EXPECT_EQ(read.header.seedStart, written.header.seedStart);
    EXPECT_EQ(read.header.seedReady, written.header.seedReady);
    EXPECT_EQ(read.header.clockStart, written.header.clockStart);
    EXPECT_EQ(read.header.clockReady, written.header.clockReady);  // exactly, not nearly
    ASSERT_EQ(read.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(read.frames[i].clock, written.frames[i].clock) << i;
    EXPECT_EQ(read.frames[0].files, written.frames[0].files);
    const std::vector<TInputEvent>& events = read.frames[1].events;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, TInputEventKind::KeyDown);
    EXPECT_EQ(events[0].key, 39);
    EXPECT_EQ(events[1].x, -5);
    EXPECT_EQ(events[1].y, 300);
    EXPECT_EQ(events[2].kind, TInputEventKind::Release);
    EXPECT_EQ(events[2].button, TMouseButton::Right);
    EXPECT_EQ(events[3].kind, TInputEventKind::Joystick);
    EXPECT_EQ(events[3].key, 1);
    EXPECT_EQ(events[3].stickX, 65535);
    EXPECT_EQ(events[3].stickButtons, 0x80000001u);
    EXPECT_EQ(events[4].text, "Ann # 100% \x82\xa0 ");
    EXPECT_EQ(events[5].dialog, 1);
    EXPECT_EQ(events[5].choice, 3);
    for (const TInputEvent& e : events) EXPECT_EQ(e.frame, 1);
    EXPECT_EQ(read.pictures, written.pictures);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->frame, 2);
    EXPECT_EQ(read.error->text, written.error->text);
    EXPECT_EQ(read.error->stack, written.error->stack);
    EXPECT_EQ(read.log, written.log);
    EXPECT_EQ(read.pendingAnswers, written.pendingAnswers);
    EXPECT_EQ(read.end, 3);
}

TEST(ReplayFile, CorruptOrCutFilesAreRefusedWithTheirNameAndLine) {
    const std::string good = FormatRecording(SampleRecording());
    const auto replace = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct TCase {
        std::string text;
        std::string message;
    };
    const TCase cases[] = {
        {"", "r.rec: the file is empty, not a varno recording"},
        {"PNG\n" + good, "r.rec: not a varno recording"},
        {replace("varno-replay 1", "varno-replay 9"), "r.rec: recorded in format version 9, which this program cannot read"},
        {good.substr(0, good.find("seed")), "r.rec: the recording is cut short in its header"},
        {good.substr(0, good.find("2 clock")), "r.rec: the recording is cut short after frame 1 (its end line is missing)"},
        {good.substr(0, good.size() - 3), "r.rec:"},  // the end line cut in two
        {replace("1 clock", "1 clock 12x"), "r.rec:12: expected \"FRAME clock MS\""},
        {replace("clock 0.25", "clock nan"), "r.rec:6: the clock must be a number, not \"nan\""},
        {replace("2 clock", "3 clock"), "r.rec:"},
        {replace("1 key 39 down", "1 key 39 sideways"), "a key goes down or up, not \"sideways\""},
        {replace("1 key 39 down", "0 key 39 down"), "frame 0 is out of order"},
        {replace("Ann", "Ann%4"), "a malformed %-escape"},
        {replace("1 key 39 down", "1 warp 9"), "unknown line \"warp\""},
        {replace("3 end", "4 end"), "the end says 4 frames, the clock lines 3"},
        {replace("kind capsule", "kind recording"), "a recording that is not a capsule holds an error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ParseRecording(c.text, "r.rec");
            ADD_FAILURE() << "read without an error";
        } catch (const EReplayFile& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(LoadRecording("/nonexistent/r.rec"), EReplayFile);
}

// ---- The program ----

fs::path SourceDir() { return fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".."); }
fs::path Program() { return fs::path(VARNO_BINARY_DIR) / "varno"; }
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TRun {
    int status = -1;
    std::string err;
};

// Random keys, mouse moves, clicks and a dialog answer over frames frames, the same for
// the same seed.
std::string RandomInput(unsigned seed, int frames) {
    std::mt19937 random(seed);
    const int keys[] = {13, 32, 37, 38, 39, 40, 88, 90};
    std::vector<bool> down(256, false);
    std::ostringstream out;
    for (int frame = 0; frame < frames; ++frame) {
        switch (random() % 10) {
            case 0:
            case 1: {
                const int key = keys[random() % std::size(keys)];
                out << frame << " key " << key << (down[key] ? " up\n" : " down\n");
                down[key] = !down[key];
                break;
            }
            case 2: out << frame << " mouse " << random() % 480 << " " << random() % 360 << "\n"; break;
            case 3: out << frame << " press left\n" << frame + 1 << " release left\n"; break;
            default: break;
        }
    }
    out << frames / 3 << " input ok Ann\n";
    return out.str();
}

// Two program directories made alike: the kernel of the source tree linked in, fresh
// copies of Usr/ and of the crash page. The recording runs in one and the replay in the
// other, so that what the recorded run wrote (a best score) cannot change the replay.
class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built: " << Program();
        for (const fs::path& root : {recordRoot(), replayRoot()}) {
            fs::create_directories(root);
            fs::create_directory_symlink(SourceDir() / "Kernel", root / "Kernel");
            fs::copy(SourceDir() / "Usr", root / "Usr", fs::copy_options::recursive);
            fs::create_directories(root / "Usr" / "crash");
            for (const char* file : {"Crash.cmml", "Crash.varno", "CrashLate.cmml", "CrashLate.varno"}) {
                fs::copy_file(test::DataPath(std::string("replay/") + file), root / "Usr" / "crash" / file);
            }
        }
    }

    fs::path recordRoot() const { return m_dir.path() / "a"; }
    fs::path replayRoot() const { return m_dir.path() / "b"; }
    fs::path file(const std::string& name) const { return m_dir.path() / name; }

    // Runs the program headless in root with the given options (and page: a path under
    // root's Usr/, empty for the default project).
    TRun run(const fs::path& root, const std::string& options, const std::string& page = "") {
        std::string command = Quoted(Program()) + " --headless --root " + Quoted(root) + " " + options;
        if (!page.empty()) command += " " + Quoted(root / "Usr" / page);
        const fs::path err = file("err.txt");
        const int raw = std::system((command + " >/dev/null 2>" + Quoted(err)).c_str());
        TRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.err = ReadAll(err);
        return result;
    }

    // Records page for frames frames with random input in the first directory.
    TRun record(const std::string& page, const fs::path& recording, int frames, unsigned seed) {
        const fs::path input = file("random.input");
        std::ofstream(input) << RandomInput(seed, frames);
        return run(recordRoot(),
                   "--frames " + std::to_string(frames) + " --input " + Quoted(input) + " --record " + Quoted(recording) +
                       " --wav " + Quoted(file("recorded.wav")) + " --screenshot " + Quoted(file("recorded.png")),
                   page);
    }

    TRun replay(const fs::path& recording, const std::string& page = "") {
        return run(replayRoot(),
                   "--replay " + Quoted(recording) + " --wav " + Quoted(file("replayed.wav")) + " --screenshot " +
                       Quoted(file("replayed.png")),
                   page);
    }

    test::TTempDir m_dir;
};

// Each sample game and the title page of the default project, recorded for 600 frames of
// random input and replayed in a fresh directory: the replay compares the screen with
// the recording's every 60 frames and at the end, and the sound and the last picture
// come out byte for byte the same.
TEST_F(Replay, EachSampleGameReplaysExactly) {
    const char* const pages[] = {"", "shooter.cmml", "puzzle.cmml", "mole.cmml"};
    unsigned seed = 1;
    for (const char* page : pages) {
        SCOPED_TRACE(*page != 0 ? page : "title");
        const fs::path recording = file("game.varnorec");
        const TRun recorded = record(page, recording, 600, seed++);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        const std::string text = ReadAll(recording);
        int pictures = 0;
        for (std::size_t at = text.find(" picture "); at != std::string::npos; at = text.find(" picture ", at + 1)) {
            ++pictures;
        }
        EXPECT_EQ(pictures, 10);  // frames 60, 120 ... 600
        EXPECT_NE(text.find(" key "), std::string::npos);
        const TRun replayed = replay(recording);
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_NE(replayed.err.find("the replay matched its recording (600 frames)"), std::string::npos) << replayed.err;
        EXPECT_EQ(ReadAll(file("recorded.png")), ReadAll(file("replayed.png")));
        const std::string sound = ReadAll(file("recorded.wav"));
        EXPECT_GT(sound.size(), 44u);
        EXPECT_TRUE(sound == ReadAll(file("replayed.wav"))) << "the replay's sound differs";
    }
}

// A run in real time (ended by SIGTERM after a few seconds) sees the clock's own uneven
// times and skips frames as they come; its replay on a stepped clock goes the same way.
TEST_F(Replay, ARealTimeRunReplaysExactly) {
    const fs::path recording = file("realtime.varnorec");
    const std::string command = "timeout -s TERM 4 " + Quoted(Program()) + " --headless --root " + Quoted(recordRoot()) +
                                " --input " + Quoted(test::DataPath("games/shooter.input")) + " --record " +
                                Quoted(recording) + " --screenshot " + Quoted(file("recorded.png")) + " " +
                                Quoted(recordRoot() / "Usr" / "shooter.cmml") + " >/dev/null 2>&1";
    ASSERT_NE(std::system(command.c_str()), -1);
    const TRecording recorded = LoadRecording(recording.string());
    ASSERT_GT(recorded.end, 0);
    bool uneven = false;
    for (std::size_t i = 1; i < recorded.frames.size(); ++i) {
        const double step = recorded.frames[i].clock - recorded.frames[i - 1].clock;
        if (step != std::floor(step)) uneven = true;
    }
    EXPECT_TRUE(uneven) << "the run was not on the real clock";
    const TRun replayed = replay(recording);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("the replay matched its recording (" + std::to_string(recorded.end) + " frames)"),
              std::string::npos)
        << replayed.err;
    EXPECT_EQ(ReadAll(file("recorded.png")), ReadAll(file("replayed.png")));
}

// What a replay says when it cannot go the recorded way: a changed source file, a changed
// picture in the file, a file of another page, a cut file.
TEST_F(Replay, DivergenceAndUnfitFilesAreReportedClearly) {
    const fs::path recording = file("shooter.varnorec");
    ASSERT_EQ(record("shooter.cmml", recording, 130, 7).status, 0);
    const std::string text = ReadAll(recording);

    // A class of the page changed since.
    const fs::path ship = replayRoot() / "Usr" / "classes" / "shooter" / "Ship.varno";
    const std::string source = ReadAll(ship);
    std::ofstream(ship, std::ios::app) << "\n// changed\n";
    TRun changed = replay(recording);
    EXPECT_EQ(changed.status, 4) << changed.err;
    EXPECT_NE(changed.err.find("the replay diverged at frame 0: Usr\\classes\\shooter\\Ship.varno has changed since the run "
                               "was recorded"),
              std::string::npos)
        << changed.err;
    std::ofstream(ship, std::ios::trunc) << source;

    // The screen no longer what it was at frame 120.
    const std::size_t at = text.find("120 picture ");
    ASSERT_NE(at, std::string::npos);
    std::string tampered = text;
    tampered[at + 12] = tampered[at + 12] == '0' ? '1' : '0';
    const fs::path tamperedFile = file("tampered.varnorec");
    std::ofstream(tamperedFile) << tampered;
    const TRun differs = replay(tamperedFile);
    EXPECT_EQ(differs.status, 4);
    EXPECT_NE(differs.err.find("diverged at frame 120: the screen differs from the recording's"), std::string::npos)
        << differs.err;

    // Another page on the command line.
    const TRun other = replay(recording, "puzzle.cmml");
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("shooter.varnorec: recorded on " ), std::string::npos) << other.err;
    EXPECT_NE(other.err.find("shooter.cmml, not on "), std::string::npos) << other.err;

    // A file cut short.
    const fs::path cut = file("cut.varnorec");
    std::ofstream(cut) << text.substr(0, text.size() / 2);
    const TRun truncated = replay(cut);
    EXPECT_EQ(truncated.status, 2);
    EXPECT_NE(truncated.err.find("cut.varnorec: the recording is cut short after frame"), std::string::npos)
        << truncated.err;
    EXPECT_EQ(truncated.err.find("diverged"), std::string::npos);
}

// A run-time error leaves a capsule in the cache directory; replayed in another
// directory it runs up to the same error at the same frame, within the first minute of
// play and after it (the capsule then holds the whole run).
TEST_F(Replay, ACrashCapsuleReplaysToItsError) {
    const struct {
        const char* page;
        int frames;
        const char* source;
    } cases[] = {{"crash/Crash.cmml", 200, "Crash.varno"}, {"crash/CrashLate.cmml", 4200, "CrashLate.varno"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const fs::path input = file("crash.input");
        std::ofstream(input) << RandomInput(11, 200);
        const TRun crashed = run(recordRoot(), "--frames " + std::to_string(c.frames) + " --input " + Quoted(input), c.page);
        EXPECT_EQ(crashed.status, 0) << crashed.err;
        EXPECT_NE(crashed.err.find("explode"), std::string::npos) << crashed.err;
        std::vector<fs::path> capsules;
        for (const auto& entry : fs::directory_iterator(recordRoot() / "Temp")) {
            if (entry.path().filename().string().starts_with("capsule-")) capsules.push_back(entry.path());
        }
        ASSERT_EQ(capsules.size(), 1u) << crashed.err;
        EXPECT_NE(crashed.err.find("--replay " + capsules[0].string() + " runs it again"), std::string::npos)
            << crashed.err;
        const std::string capsule = ReadAll(capsules[0]);
        EXPECT_NE(capsule.find("kind capsule"), std::string::npos);
        EXPECT_NE(capsule.find(" stack "), std::string::npos);
        EXPECT_NE(capsule.find(c.source), std::string::npos);
        EXPECT_NE(capsule.find("\nlog "), std::string::npos);
        const std::size_t errorAt = capsule.find(" error ");
        ASSERT_NE(errorAt, std::string::npos);
        const std::string frame =
            capsule.substr(capsule.rfind('\n', errorAt) + 1, errorAt - capsule.rfind('\n', errorAt) - 1);

        const TRun replayed = replay(capsules[0]);
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_NE(replayed.err.find("the replay reached the recorded error at frame " + frame + ": "), std::string::npos)
            << replayed.err;
        EXPECT_NE(replayed.err.find("explode"), std::string::npos) << replayed.err;
        // A replay writes no capsule of its own.
        EXPECT_FALSE(fs::exists(replayRoot() / "Temp") &&
                     std::any_of(fs::directory_iterator(replayRoot() / "Temp"), fs::directory_iterator(),
                                 [](const fs::directory_entry& e) {
                                     return e.path().filename().string().starts_with("capsule-");
                                 }));
        fs::remove(capsules[0]);
    }
}

}  // namespace
}  // namespace varno
