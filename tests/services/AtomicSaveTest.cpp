// Atomic saves: a child process saving over and over is killed at random moments; every file is then old or new, whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "base/AtomicFile.h"
#include "base/Path.h"
#include "services/files/Streams.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// A file body that proves itself whole: "gen:size:" then size bytes, all equal to the
// generation's low byte, then "#end".
std::string Body(std::uint32_t generation) {
    const std::size_t size = 1000 + (generation * 7919u) % 20000u;  // crosses the 4096-byte buffer
    return std::to_string(generation) + ":" + std::to_string(size) + ":" +
           std::string(size, static_cast<char>('a' + generation % 26)) + "#end";
}

// The generation the bytes hold, or -1 when they are torn.
long long GenerationOf(const std::string& bytes) {
    const std::size_t colon = bytes.find(':');
    if (colon == std::string::npos) return -1;
    const long long generation = std::stoll(bytes.substr(0, colon));
    return Body(static_cast<std::uint32_t>(generation)) == bytes ? generation : -1;
}

// The child: saves files a (whole-file writes) and b (the stream a FileWriter uses) in turn,
// generation after generation, until it is killed.
[[noreturn]] void SaveForever(const fs::path& dir) {
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    for (std::uint32_t generation = 1;; ++generation) {
        WriteFileBytes(dir / "a.sav", Body(generation));
        // Host objects live in the script heap: made with new, as the natives make them.
        auto* out = new TBufferedOutputStream(fcntl(dirFd, F_DUPFD_CLOEXEC, 0), "b.sav");
        const std::string body = Body(generation);
        for (char c : body) out->Write(&c, 1);
        out->Close();
        delete out;
    }
}

TEST(AtomicSave, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    test::TTempDir dir;
    WriteFileBytes(dir.path() / "a.sav", Body(0));
    WriteFileBytes(dir.path() / "b.sav", Body(0));
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> pause(0, 30000);
    long long lastA = 0;  // the highest generation seen in each file
    long long lastB = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(dir.path());
        usleep(static_cast<useconds_t>(pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const char* name : {"a.sav", "b.sav"}) {
            const auto bytes = ReadFileBytes(dir.path() / name);
            ASSERT_TRUE(bytes) << name << " is gone after round " << round;
            const long long generation = GenerationOf(*bytes);
            EXPECT_GE(generation, 0) << name << " is torn after round " << round;
            long long& most = std::string(name) == "a.sav" ? lastA : lastB;
            most = std::max(most, generation);
        }
    }
    // The kills left temporary files behind; they never take a saved file's name.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "a.sav" || name == "b.sav" || name.starts_with(TAtomicFile::kTempPrefix)) << name;
    }
    // The children did save (the files moved on from generation 0).
    EXPECT_GT(lastA, 0);
    EXPECT_GT(lastB, 0);
}

TEST(AtomicSave, AStreamThatIsNeverClosedLeavesTheOldFile) {
    test::TTempDir dir;
    WriteFileBytes(dir.path() / "keep.txt", "old");
    const int dirFd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    {
        TAtomicFile file(dirFd, "keep.txt");
        ASSERT_TRUE(file.open());
        file.write("new", 3);
        EXPECT_EQ(*ReadFileBytes(dir.path() / "keep.txt"), "old");
    }  // abandoned: the temporary file goes, the old file stays
    close(dirFd);
    EXPECT_EQ(*ReadFileBytes(dir.path() / "keep.txt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicSave, ASaveReplacesALinkAndNeverWritesThroughIt) {
    test::TTempDir dir;
    WriteFileBytes(dir.path() / "outside.txt", "secret");
    fs::create_symlink(dir.path() / "outside.txt", dir.path() / "save.txt");
    ASSERT_TRUE(WriteFileBytes(dir.path() / "save.txt", "mine"));
    EXPECT_EQ(*ReadFileBytes(dir.path() / "outside.txt"), "secret");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "save.txt"));
    EXPECT_EQ(*ReadFileBytes(dir.path() / "save.txt"), "mine");
}

}  // namespace
}  // namespace varno
