// The script-file sandbox: hostile names are refused or stay inside "files", and nothing outside it changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Path.h"
#include "services/files/ScriptFileDir.h"
#include "services/files/Streams.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every file and link under root except those inside files, with its bytes or link target.
std::map<std::string, std::string> Outside(const fs::path& root, const fs::path& files) {
    std::map<std::string, std::string> seen;
    // The map is keyed by path, so comparing two snapshots with == catches any entry added,
    // removed or altered, including a link whose target changed.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        // When the walk reaches files itself, it neither records it nor descends into it. Whatever
        // the test creates, moves or deletes in there stays out of the snapshot.
        if (p == files) {
            it.disable_recursion_pending();
            continue;
        }
        // This is tested before is_regular_file because that call follows links. Otherwise
        // files/link would be recorded as the bytes of secret.txt instead of as a link.
        if (fs::is_symlink(p)) {
            seen[p.string()] = "-> " + fs::read_symlink(p).string();
        } else if (fs::is_regular_file(p)) {
            // The full bytes are kept, so a rewrite that leaves the size unchanged still shows up
            // as a difference.
            seen[p.string()] = *ReadFileBytes(p);
        } else {
            seen[p.string()] = "<dir>";
        }
    }
    return seen;
}

class Sandbox : public ::testing::Test {
protected:
    // The layout has secret.txt and passwd in the root and page/other.txt beside files. files
    // itself holds safe.txt and three links: an absolute one to secret.txt, one to the root, and a
    // relative one. A name with one or two ".." steps therefore lands on a real file outside.
    void SetUp() override {
        WriteFileBytes(root() / "secret.txt", "secret");
        fs::create_directories(files());
        WriteFileBytes(root() / "page" / "other.txt", "other");
        WriteFileBytes(root() / "passwd", "root");
        WriteFileBytes(files() / "safe.txt", "safe");
        fs::create_symlink(root() / "secret.txt", files() / "link");
        fs::create_symlink(root(), files() / "dirlink");
        // The relative target is resolved from files, so rel points at page/other.txt, which is
        // outside files.
        fs::create_symlink("../other.txt", files() / "rel");
    }
    fs::path root() const { return m_dir.path(); }
    fs::path files() const { return m_dir.path() / "page" / "files"; }

    test::TTempDir m_dir;
};

// Names a script might pass to get out. Each is either refused by every operation, or is
// cleaned into one plain name that lies inside files.
const std::vector<std::string> kHostileNames = {
    "..\\secret.txt", "../secret.txt", "..\\..\\secret.txt", "../../secret.txt", "/etc/passwd",
    "\\etc\\passwd", "C:\\secret.txt", "c:secret.txt", "..", ".", "", "..\\", "../", "\\..", ":..:",
    "..\\/..\\/secret.txt", "FILES\\..\\..\\secret.txt", "..\\FILES\\..\\other.txt", "ok\0../secret.txt"s,
    "\0"s, "a\x01b", "a\nb", "a\rb", "\x7f", "tab\there", std::string(300, 'a'), std::string(201, 'b'),
    "\x95\\..\\secret.txt", "\x95", "\x95\x01", "link", "LINK", "Link", "dirlink", "dirlink\\secret.txt",
    "dirlink/secret.txt", "rel", ".~temp", ".~b.sav.1.2.3", "\\\\server\\share\\secret.txt",
    "~/secret.txt", "%2e%2e%2fsecret.txt", "...", "....//secret.txt", ". .", "\x81\x5c\x81\x5c..",
};

TEST_F(Sandbox, HostileNamesNeverReachOutsideFiles) {
    // The test needs at least 30 hostile names before it runs.
    ASSERT_GE(kHostileNames.size(), 30u);
    // The snapshot is taken before any operation. Anything changed outside files by the loop below
    // then shows as a difference at the end.
    const auto before = Outside(root(), files());
    const TScriptFileDir dir(files().string(), TScriptFileDir::TCreate::No);
    ASSERT_TRUE(dir.open());
    for (const std::string& name : kHostileNames) {
        // PrintToString escapes NUL and control bytes, so a failure names exactly which hostile
        // string caused it.
        SCOPED_TRACE(testing::PrintToString(name));
        // Whatever an accepted name became, it is one plain component inside files.
        if (const auto entry = dir.entry(name)) {
            EXPECT_EQ(entry->find('/'), std::string::npos);
            EXPECT_NE(*entry, "..");
            EXPECT_FALSE(entry->starts_with(".~"));
        }
        // The result is ignored here; the call only has to leave everything outside files
        // untouched.
        dir.exists(name);
        // If a hostile name opens at all, its first bytes must not be "secret", the content of
        // secret.txt reached through a link or a ".." step. A failed or empty read compares as an
        // empty string.
        const int fd = dir.openRead(name);
        if (fd >= 0) {
            char buffer[16] = {};
            const ssize_t n = read(fd, buffer, sizeof buffer);
            EXPECT_NE(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "secret");
            close(fd);
        }
        if (const auto entry = dir.writableEntry(name)) {
            // The stream gets a duplicate of the directory descriptor made with F_DUPFD_CLOEXEC,
            // so dir.fd() itself is not handed over and stays usable for later names.
            auto* out = new TBufferedOutputStream(fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0), *entry);
            out->Write("written", 7);
            out->Close();
            delete out;
        }
        // Each hostile name serves as both source and target of a move, against a fresh name and
        // against the existing safe.txt. The second move of each pair tries to put things back.
        // All results are ignored.
        dir.move(name, "moved.txt");
        dir.move("moved.txt", name);
        dir.move("safe.txt", name);
        dir.move(name, "safe.txt");
        dir.remove(name);
    }
    // This one comparison covers every name in the list, since any outside change made by any
    // operation would differ from the first snapshot.
    EXPECT_EQ(Outside(root(), files()), before);
    // The links inside are refused by every operation: nothing read through them, nothing
    // removed or replaced.
    for (const char* link : {"link", "LINK", "dirlink", "rel"}) {
        EXPECT_FALSE(dir.exists(link)) << link;
        EXPECT_LT(dir.openRead(link), 0) << link;
        EXPECT_FALSE(dir.writableEntry(link)) << link;
        EXPECT_FALSE(dir.remove(link)) << link;
    }
    // The link still exists after the remove attempts on it above.
    EXPECT_TRUE(fs::is_symlink(files() / "link"));
}

TEST_F(Sandbox, NamesAreCleanedAsTheScriptsExpect) {
    struct Case {
        std::string name;
        std::optional<std::string> entry;  // nothing: refused
    };
    const Case cases[] = {
        {"..\\secret.txt", "..secret.txt"},  // separators removed: the name stays inside
        {"a:b/c\\d", "abcd"},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"\\", std::nullopt},
        {"a\0b"s, std::nullopt},
        {"\x95\\.txt", "\xe8\xa1\xa8.txt"},  // a trail byte 0x5C belongs to its character
        {"\x95", std::nullopt},                   // a lead byte alone
        {std::string(200, 'x'), std::string(200, 'x')},
        {std::string(201, 'x'), std::nullopt},
        {".~x", std::nullopt},
    };
    for (const Case& c : cases) {
        // A refused name is expected as std::nullopt, so both refusal and the exact cleaned text
        // are checked. The 200 and 201 cases fix the length limit at 200 bytes.
        EXPECT_EQ(CleanScriptFileName(c.name), c.entry) << testing::PrintToString(c.name);
    }
}

TEST_F(Sandbox, FilesAreFoundWithoutRegardToCaseAndMovesNeverReplace) {
    const TScriptFileDir dir(files().string(), TScriptFileDir::TCreate::No);
    EXPECT_TRUE(dir.exists("SAFE.TXT"));
    WriteFileBytes(files() / "b.txt", "b");
    // A move onto an existing name fails and leaves the target's bytes as they were.
    EXPECT_FALSE(dir.move("safe.txt", "b.txt"));
    EXPECT_EQ(*ReadFileBytes(files() / "b.txt"), "b");
    EXPECT_TRUE(dir.move("safe.txt", "c.txt"));
    EXPECT_TRUE(dir.exists("c.txt"));
    // Removal matches names without regard to case, so "C.TXT" removes c.txt. A second remove then
    // fails because nothing is left.
    EXPECT_TRUE(dir.remove("C.TXT"));
    EXPECT_FALSE(dir.exists("c.txt"));
    EXPECT_FALSE(dir.remove("c.txt"));
    fs::create_directory(files() / "sub");
    EXPECT_FALSE(dir.exists("sub"));  // a directory is no file
    EXPECT_FALSE(dir.remove("sub"));
}

TEST_F(Sandbox, AFilesDirectoryThatIsALinkIsRefused) {
    fs::create_directories(root() / "elsewhere");
    fs::create_directories(root() / "page2");
    fs::create_symlink(root() / "elsewhere", root() / "page2" / "files");
    // Even with TCreate::Yes, a files path that is itself a link is refused: open fails and no
    // entry can be written.
    const TScriptFileDir dir((root() / "page2" / "files").string(), TScriptFileDir::TCreate::Yes);
    EXPECT_FALSE(dir.open());
    EXPECT_FALSE(dir.writableEntry("x.txt"));
}

}  // namespace
}  // namespace varno
