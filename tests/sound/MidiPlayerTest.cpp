// varno-midi commanded through a command file, rendering with FluidSynth's file driver (no sound card).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "sound/MidiLink.h"
#include "support/TestSupport.h"

extern char** environ;

namespace varno {
namespace {

using namespace std::chrono_literals;

// One note held for two seconds, format 0.
std::string OneNoteMidi() {
    std::string track = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                        std::string("\x83\x60\x80\x3C\x00", 5) + std::string("\x00\xFF\x2F\x00", 4);
    std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk";
    for (int i = 3; i >= 0; --i) midi.push_back(static_cast<char>((track.size() >> (8 * i)) & 0xFF));
    return midi + track;
}

// Louder than FluidSynth's dither, which makes silence a few steps of noise.
bool AnySound(const std::filesystem::path& raw) {
    const std::string bytes = test::ReadBytes(raw);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (s > 500 || s < -500) return true;
    }
    return false;
}

// Waits up to about two seconds for the process to end; its exit status, or -1.
int WaitFor(pid_t pid) {
    for (int i = 0; i < 80; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(25ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(MidiPlayer, PlaysStopsAndQuitsOnCommand) {
    const std::filesystem::path program = std::filesystem::path(VARNO_BINARY_DIR) / "varno-midi";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "varno-midi is not built";
    if (!std::filesystem::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2")) GTEST_SKIP() << "no General MIDI sound font";
    test::TTempDir dir;
    test::WriteBytes(dir.path() / "tune.mid", OneNoteMidi());
    test::WriteBytes(dir.path() / "bad.mid", "not a MIDI file");
    TMidiLink link;
    link.setCommandFile(dir.path() / "sig");
    link.send('P', (dir.path() / "tune.mid").string());  // present before the start: old, ignored

    const std::string raw = (dir.path() / "out.raw").string();
    const std::string commands = link.commandFile().string();
    const std::string parent = std::to_string(getpid());
    const char* argv[] = {program.c_str(), "--commands", commands.c_str(), "--parent", parent.c_str(),
                          "--file-driver", raw.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Loading the sound font takes a moment; the output file appears when it is done.
    for (int i = 0; i < 200 && !std::filesystem::exists(raw); ++i) std::this_thread::sleep_for(25ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(AnySound(raw));  // the old command was not played

    link.send('R', (dir.path() / "tune.mid").string());
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(AnySound(raw));
    link.send('P', (dir.path() / "bad.mid").string());  // reported on standard error; the player goes on
    std::this_thread::sleep_for(150ms);
    link.send('S');
    std::this_thread::sleep_for(150ms);
    link.send('X');
    EXPECT_EQ(WaitFor(pid), 0);
}

// The player ends with the host even when the host cannot tell it to.
TEST(MidiPlayer, EndsWhenItsParentIsGone) {
    const std::filesystem::path program = std::filesystem::path(VARNO_BINARY_DIR) / "varno-midi";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "varno-midi is not built";
    test::TTempDir dir;
    const std::string commands = (dir.path() / "sig").string();
    const std::string raw = (dir.path() / "out.raw").string();
    const char* argv[] = {program.c_str(), "--commands", commands.c_str(), "--parent", "1",
                          "--file-driver", raw.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    EXPECT_EQ(WaitFor(pid), 0);  // its parent is this test, not process 1: it ends at once
}

}  // namespace
}  // namespace varno
