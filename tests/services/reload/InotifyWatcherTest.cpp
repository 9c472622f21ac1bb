// The inotify watcher: files written in place and replaced by a rename are noticed, others not.
#include <gtest/gtest.h>

#include "services/reload/InotifyWatcher.h"
#include "support/TestSupport.h"

namespace varno::test {
namespace {

TEST(InotifyWatcherTest, NoticesWritesAndReplacementsOfWatchedFilesOnly) {
    TTempDir dir;
    const std::filesystem::path a = dir.path() / "A.varno";
    const std::filesystem::path b = dir.path() / "B.varno";
    WriteBytes(a, "1");
    WriteBytes(b, "1");
    TInotifyWatcher watcher;
    watcher.watch({a});
    EXPECT_TRUE(watcher.changes().empty());

    WriteBytes(a, "2");  // in place
    WriteBytes(b, "2");  // not watched
    WriteBytes(a, "3");  // once, however often it was written
    EXPECT_EQ(watcher.changes(), std::vector<std::filesystem::path>{a.lexically_normal()});
    EXPECT_TRUE(watcher.changes().empty());

    // An editor's save: a new file renamed over the old one.
    const std::filesystem::path temp = dir.path() / "A.varno~";
    WriteBytes(temp, "4");
    std::filesystem::rename(temp, a);
    EXPECT_EQ(watcher.changes(), std::vector<std::filesystem::path>{a.lexically_normal()});

    // Watching another list drops the first.
    watcher.watch({b});
    WriteBytes(a, "5");
    WriteBytes(b, "5");
    EXPECT_EQ(watcher.changes(), std::vector<std::filesystem::path>{b.lexically_normal()});
}

}  // namespace
}  // namespace varno::test
