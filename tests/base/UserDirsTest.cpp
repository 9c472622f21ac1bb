// The program directory found from the executable, the user's directories of a read-only copy, and the first-start copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/UserDirs.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

TEST(UserDirs, XdgBaseDirFollowsTheConvention) {
    struct TCase {
        const char* value;
        const char* home;
        const char* expected;
    };
    const TCase cases[] = {
        {"/x/cache", "/home/ann", "/x/cache"},       // an absolute variable wins
        {"/x/cache/", "/home/ann", "/x/cache/"},     // kept as given, normalized
        {"", "/home/ann", "/home/ann/.cache"},       // unset: below home
        {"rel/cache", "/home/ann", "/home/ann/.cache"},  // relative: ignored
        {"", "", ""},                                // no home: nothing
        {"", "relative-home", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(XdgBaseDir(c.value, c.home, ".cache"), fs::path(c.expected)) << c.value << " / " << c.home;
    }
}

TEST(UserDirs, ReadOnlyProgramDirMovesWritableThingsToTheUser) {
    const fs::path prog = "/opt/v/share/varno";
    TXdgEnvironment env;
    env.home = "/home/ann";
    env.cacheHome = "/fast/cache";

    const TUserDirs own = ChooseUserDirs(prog, true, env);
    EXPECT_EQ(own.layout, TDirLayout::ProgramDir);
    EXPECT_EQ(own.projectRoot, prog);
    EXPECT_EQ(own.cacheDir, prog / "Temp");
    EXPECT_EQ(own.settingsFile, prog / "Kernel" / "Cookies.ini");

    const TUserDirs user = ChooseUserDirs(prog, false, env);
    EXPECT_EQ(user.layout, TDirLayout::UserDirs);
    EXPECT_EQ(user.programDir, prog);
    EXPECT_EQ(user.projectRoot, fs::path("/home/ann/.local/share/varno"));
    EXPECT_EQ(user.cacheDir, fs::path("/fast/cache/varno"));
    EXPECT_EQ(user.settingsFile, fs::path("/home/ann/.config/varno/Cookies.ini"));

    // Without any home the program directory's layout stays (its writes fail as before).
    EXPECT_EQ(ChooseUserDirs(prog, false, TXdgEnvironment{}).layout, TDirLayout::ProgramDir);
}

TEST(UserDirs, FindsTheKernelBesideOrInTheInstalledDataDir) {
    test::TTempDir dir;
    // The build tree: the kernel next to the program (any letter case).
    test::WriteBytes(dir.path() / "build" / "kernel" / "resource.varnores", "x");
    EXPECT_EQ(FindProgramDir(dir.path() / "build"), dir.path() / "build");
    // An installed copy: bin/ beside share/varno/.
    test::WriteBytes(dir.path() / "usr" / "share" / "varno" / "Kernel" / "resource.varnores", "x");
    fs::create_directories(dir.path() / "usr" / "bin");
    EXPECT_EQ(FindProgramDir(dir.path() / "usr" / "bin"), dir.path() / "usr" / "share" / "varno");
    // Neither: the executable's own directory, where the missing kernel is then reported.
    fs::create_directories(dir.path() / "lonely");
    EXPECT_EQ(FindProgramDir(dir.path() / "lonely"), dir.path() / "lonely");
}

TEST(UserDirs, ADirectoryWithoutWriteBitsIsReadOnlyEvenForTheSuperuser) {
    test::TTempDir dir;
    EXPECT_TRUE(IsWritableDir(dir.path()));
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(IsWritableDir(dir.path()));
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(IsWritableDir(dir.path() / "missing"));
}

// A shipped tree as an installed package leaves it: read-only files in read-only folders.
void MakeReadOnly(const fs::path& root) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) fs::permissions(it->path(), fs::perms::owner_read);
    }
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
}

void MakeWritable(const fs::path& root) {
    fs::permissions(root, fs::perms::owner_all);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        fs::permissions(it->path(), fs::perms::owner_all);
    }
}

TEST(UserDirs, TheDefaultProjectIsCopiedOnceAndTheCopyIsWritable) {
    test::TTempDir dir;
    const fs::path shipped = dir.path() / "share" / "Usr";
    test::WriteBytes(shipped / "default.varnoprj", "<project/>");
    test::WriteBytes(shipped / "classes" / "game" / "Game.varno", "x = 1;");
    MakeReadOnly(shipped);
    const fs::path copy = dir.path() / "data" / "varno" / "Usr";

    EXPECT_EQ(SeedProjectCopy(shipped, copy), "");
    EXPECT_EQ(test::ReadBytes(copy / "classes" / "game" / "Game.varno"), "x = 1;");
    // Games save into the copy, however the shipped files were protected.
    test::WriteBytes(copy / "classes" / "game" / "Game.varno", "x = 2;");
    test::WriteBytes(copy / "classes" / "game" / "Saved.txt", "score");
    // Later starts keep the user's project as it is.
    EXPECT_EQ(SeedProjectCopy(shipped, copy), "");
    EXPECT_EQ(test::ReadBytes(copy / "classes" / "game" / "Game.varno"), "x = 2;");
    // Nothing but the project is left beside it.
    std::vector<fs::path> siblings;
    for (const auto& entry : fs::directory_iterator(copy.parent_path())) siblings.push_back(entry.path().filename());
    EXPECT_EQ(siblings, std::vector<fs::path>{"Usr"});
    MakeWritable(dir.path() / "share");
}

TEST(UserDirs, AFailedProjectCopyLeavesNothingBehind) {
    test::TTempDir dir;
    const fs::path copy = dir.path() / "data" / "Usr";
    EXPECT_NE(SeedProjectCopy(dir.path() / "missing", copy), "");
    EXPECT_FALSE(fs::exists(copy));

    // An unreadable folder stops the copy half way: no partial project remains.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    const fs::path shipped = dir.path() / "share" / "Usr";
    test::WriteBytes(shipped / "a.cmml", "a");
    test::WriteBytes(shipped / "z" / "secret.cmml", "z");
    fs::permissions(shipped / "z", fs::perms::none);
    const std::string why = SeedProjectCopy(shipped, copy);
    fs::permissions(shipped / "z", fs::perms::owner_all);
    EXPECT_NE(why, "");
    EXPECT_TRUE(fs::is_empty(copy.parent_path()));
}

TEST(UserDirs, SettingsStoreIsSeededFromTheShippedOneOrAHeader) {
    test::TTempDir dir;
    const fs::path file = dir.path() / "config" / "varno" / "Cookies.ini";
    ASSERT_TRUE(SeedSettingsFile(dir.path() / "none.ini", file));
    EXPECT_EQ(test::ReadBytes(file), std::string(kSettingsHeader));

    test::WriteBytes(dir.path() / "shipped.ini", "env:statusBar=0\n");
    const fs::path second = dir.path() / "other" / "Cookies.ini";
    ASSERT_TRUE(SeedSettingsFile(dir.path() / "shipped.ini", second));
    EXPECT_EQ(test::ReadBytes(second), "env:statusBar=0\n");
    // A store the user has is never replaced.
    test::WriteBytes(second, "env:soundLatency=low\n");
    ASSERT_TRUE(SeedSettingsFile(dir.path() / "shipped.ini", second));
    EXPECT_EQ(test::ReadBytes(second), "env:soundLatency=low\n");
}

}  // namespace
}  // namespace varno
