// Pages: opening, loading, the page program (golden text), its file's reuse, and running and stopping.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/MessageBox.h"
#include "resources/page/PageProgram.h"
#include "resources/page/PageFixture.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"

namespace varno::test {
namespace {

using TPageTest = TPageFixture;

TEST_F(TPageTest, OpeningAMissingPageCreatesTheSkeletonAndItsProject) {
    OpenPage(gamePath("Fresh.cmml"));
    EXPECT_EQ(ReadBytes(game() / "Fresh.cmml"), PageSkeletonText());
    EXPECT_EQ(ReadBytes(game() / "default.varnoprj"), ProjectSkeletonText());
    ASSERT_NE(FindResource("usr.gen"), nullptr);
    EXPECT_NE(FindResource("usr.global.$screenWidth"), nullptr);
    EXPECT_NE(FindResource("project.pages.$page_Fresh"), nullptr);
    EXPECT_EQ(PrjManager().CurrentPageName(), "$page_Fresh");
    // An empty page has no classes of its own, but the kernel's Boot runs it.
    EXPECT_NE(Kernel().rootProcess(), nullptr);
}

TEST_F(TPageTest, AMissingPageFileIsReportedAndLeavesThePreviousPage) {
    const std::string walker = copyWalker();
    RunPage(walker);
    TMessageCapture messages;
    EXPECT_FALSE(LoadPage(gamePath("Gone.cmml")));
    EXPECT_NE(messages.text().find("Gone.cmml does not exist."), std::string::npos);
    EXPECT_TRUE(PageState().pageNotReady);
    EXPECT_NE(FindResource("usr.gen.$walker"), nullptr);
}

// The page program of the walker page: the generator of usr.gen appears, the one in another
// folder does not, inst_zz (no such field) gets no statement and the missing class is
// reported. VARNO_UPDATE_GOLDEN=1 rewrites the expected text.
TEST_F(TPageTest, PageProgramMatchesTheGoldenText) {
    LoadPage(copyWalker());
    TMessageCapture messages;
    const std::string program = BuildPageProgram(*FindResource("usr"), 1234);
    const auto golden = PageData("walker/program.golden");
    if (std::getenv("VARNO_UPDATE_GOLDEN") != nullptr) WriteBytes(golden, program);
    EXPECT_EQ(program, ReadBytes(golden));
    EXPECT_EQ(messages.text(), "$missing: ClassNoSuch does not exist. Cannot create.\n");
}

TEST_F(TPageTest, GeneratedProgramIsReusedWhileItsFileExistsAndRebuiltWhenMissing) {
    const std::string walker = copyWalker();
    RunPage(walker);
    runFrames(1);
    const std::filesystem::path file = HostPath(PageProgramFile());
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(globalText("$score"), "5");
    EXPECT_EQ(globalText("$_hashCode"), "0");  // the page is unchanged since the build

    // A program file that exists is run as it stands.
    WriteBytes(file, ReadBytes(file) + "$_reused=7;\r\n");
    RunPage(walker);
    runFrames(1);
    EXPECT_EQ(globalText("$_reused"), "7");

    std::filesystem::remove(file);
    run("$_reused=0;");
    RunPage(walker);
    runFrames(1);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(globalText("$_reused"), "0");
}

TEST_F(TPageTest, GeneratedCharMovesFrameByFrame) {
    RunPage(copyWalker());
    runFrames(3);
    // Frame 1 builds the page and moves the walker once; frames 2 and 3 once more each.
    run("$_x=$walker.x; $_gen=$walker._generator;");
    EXPECT_EQ(globalText("$_x"), "19");
    EXPECT_EQ(global("$_gen").tag, tvNative);
}

TEST_F(TPageTest, APageClassThatDoesNotCompileIsShownAndAnotherPageStillOpens) {
    const std::string walker = copyWalker();
    WriteBytes(game() / "Broken.cmml",
               "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n"
               "  <class name=\"Broken\" src=\"Broken.varno\"/>\r\n </resourcelist>\r\n</resourcelist>\r\n");
    WriteBytes(game() / "Broken.varno", "extends classes.game.Char;\r\nfunction main() {\r\n  x = ;\r\n}\r\n");
    {
        TMessageCapture messages;
        RunPage(gamePath("Broken.cmml"));
        EXPECT_NE(messages.text().find("Broken.varno"), std::string::npos) << messages.text();
        EXPECT_NE(messages.text().find("Initialization Failed"), std::string::npos) << messages.text();
    }
    EXPECT_EQ(Kernel().rootProcess(), nullptr);
    EXPECT_TRUE(PageState().pageNotReady);
    RunPage(walker);
    EXPECT_NE(Kernel().rootProcess(), nullptr);
}

TEST_F(TPageTest, TruncatedAndSelfLinkingPagesAreReportedWithoutACrash) {
    WriteBytes(game() / "Cut.cmml", "<resourcelist name=\"usr\">\r\n <resourcelist name=\"gen\">\r\n  <gener");
    WriteBytes(game() / "Loop.cmml", "<resourcelist name=\"usr\">\r\n <link src=\"Loop.cmml\"/>\r\n</resourcelist>\r\n");
    TMessageCapture messages;
    RunPage(gamePath("Cut.cmml"));
    EXPECT_NE(FindResource("usr"), nullptr);
    RunPage(gamePath("Loop.cmml"));
    EXPECT_GE(messages.count(), 1);
    RunPage(copyWalker());
    EXPECT_NE(Kernel().rootProcess(), nullptr);
}

// Objects that appear hold their Process and it holds them back; only the collector takes
// such a pair, so live objects are counted on a page whose object does not appear, and
// classes and functions on the walker page.
TEST_F(TPageTest, RunningAndStoppingAHundredTimesLeavesNoGrowth) {
    copyWalker();
    WriteBytes(game() / "Still.cmml",
               "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n"
               "  <class name=\"Walker\" src=\"Walker.varno\"/>\r\n </resourcelist>\r\n"
               " <resourcelist name=\"extra\">\r\n  <generator className=\"Walker\" name=\"$still\"/>\r\n"
               " </resourcelist>\r\n</resourcelist>\r\n");
    struct TCase {
        const char* page;
        bool countObjects;
    };
    for (const TCase& c : {TCase{"Still.cmml", true}, TCase{"Walker.cmml", false}}) {
        const auto liveCounts = [&] {
            return std::pair{c.countObjects ? RuntimeCounters().liveObjects : 0,
                             RuntimeCounters().liveFunctions + static_cast<std::int64_t>(TreeClasses().size())};
        };
        const std::string page = gamePath(c.page);
        // A few runs first: the pools reach their size while an old and a new object overlap.
        for (int i = 0; i < 3; ++i) {
            RunPage(page);
            runFrames(2);
            StopPage();
        }
        const auto before = liveCounts();
        for (int i = 0; i < 100; ++i) {
            RunPage(page);
            runFrames(2);
            StopPage();
        }
        EXPECT_EQ(liveCounts(), before) << c.page;
    }
}

}  // namespace
}  // namespace varno::test
