// The project manager: the page list, parameters and their switches, requests, and start-up's page choice.
#include <gtest/gtest.h>

#include "base/MessageBox.h"
#include "resources/GlobalValue.h"
#include "resources/ResourceList.h"
#include "resources/page/PageFixture.h"
#include "resources/project/ProjectPageSwitch.h"
#include "resources/project/StartupPage.h"

namespace varno::test {
namespace {

using TProjectTest = TPageFixture;

// Gives the names in the project's page list, in list order. The list is empty when there is no
// page folder.
std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    if (TResourceList* list = PrjManager().PageFolder()) {
        for (int i = 0; i < list->Count(); ++i) names.push_back(list->Item(i)->Name());
    }
    return names;
}

TEST_F(TProjectTest, PageListFollowsTheCmmlFilesOfTheDirectory) {
    WriteBytes(game() / "Alpha.cmml", PageSkeletonText());
    WriteBytes(game() / "Beta.cmml", PageSkeletonText());
    WriteBytes(game() / "notes.txt", "not a page");
    // Loading Alpha lists every .cmml file of its directory as "$page_" plus the file's stem,
    // leaves notes.txt out, and writes the project skeleton.
    LoadPage(gamePath("Alpha.cmml"));
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"$page_Alpha", "$page_Beta"}));
    EXPECT_EQ(PrjManager().CurrentPageName(), "$page_Alpha");
    EXPECT_EQ(ReadBytes(game() / "default.varnoprj"), ProjectSkeletonText());

    // Stage.cmml appears and Beta goes; the next scan follows.
    WriteBytes(game() / "Stage.cmml", PageSkeletonText());
    std::filesystem::remove(game() / "Beta.cmml");
    // The rescan follows the files that exist now and makes the given page current.
    PrjManager().ScanPages(gamePath("Stage.cmml"));
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"$page_Alpha", "$page_Stage"}));
    EXPECT_EQ(PrjManager().CurrentPageName(), "$page_Stage");
    // Src is compared with SamePath rather than as text.
    EXPECT_TRUE(SamePath(FindResource("project.pages.$page_Stage")->Src(), gamePath("Stage.cmml")));
}

TEST_F(TProjectTest, FirstOpenAddsTheDefaultParameters) {
    LoadPage(copyWalker());
    // The first open fills default parameters. A parameter never set reads as the empty string.
    EXPECT_FALSE(PrjManager().GetParam("commentID").empty());
    EXPECT_EQ(PrjManager().GetParam("sound_stopOnPageLoad"), "1");
    EXPECT_EQ(PrjManager().GetParam("SAVEDVERSION"), "1230");
    EXPECT_EQ(PrjManager().GetParam("nothing"), "");
}

TEST_F(TProjectTest, SwitchesAreOnOnlyForTheTextOne) {
    LoadPage(copyWalker());
    TPrjManager& projects = PrjManager();
    // Before any parameter sets it, this switch reads as on.
    EXPECT_TRUE(projects.DeactivationDisableKey());  // the default before any project sets it
    struct TCase {
        const char* name;
        const char* value;
        bool on;
    };
    // A switch is on only when its value is the text "1": "yes" and "0" both leave it off.
    const TCase cases[] = {
        {"deactivation_pause", "yes", false}, {"deactivation_pause", "1", true},
        {"Disable_Pause", "1", true},         {"deactivation_disablekey", "0", false},
    };
    for (const TCase& c : cases) {
        projects.SetParam(c.name, c.value);
        // The getter is chosen by the case's parameter name, so Disable_Pause is read through
        // DisablePause.
        const bool on = std::string(c.name) == "deactivation_pause" ? projects.DeactivationPause()
                        : std::string(c.name) == "Disable_Pause"    ? projects.DisablePause()
                                                                    : projects.DeactivationDisableKey();
        EXPECT_EQ(on, c.on) << c.name << "=" << c.value;
    }
    TProjectPageSwitch pages;
    // The page switch sees deactivation_pause as on, since the cases left it at "1".
    EXPECT_TRUE(pages.deactivationPause());
}

TEST_F(TProjectTest, ScriptsReadAndWriteParametersAndTheCurrentPageName) {
    LoadPage(copyWalker());
    // The number 12000 passed to setParam is read back by scripts as the text "12000".
    run("pm = new ProjectManager(); pm.setParam(\"highScore\", 12000);"
        "$_got = pm.getParam(\"highScore\"); $_page = pm.currentPageName();");
    EXPECT_EQ(globalText("$_got"), "12000");
    EXPECT_EQ(globalText("$_page"), "$page_Walker");
}

TEST_F(TProjectTest, APageChangeRequestedByAScriptHappensBetweenFrames) {
    const std::string walker = copyWalker();
    WriteBytes(game() / "Next.cmml", PageSkeletonText());
    RunPage(walker);
    TProcess* first = Kernel().rootProcess();
    // A script's open() only records a request to change the page.
    run("getResource(\"project.pages.$page_Next\").open();");
    TProjectPageSwitch pages;
    // Nothing changes while the frame runs: the request only waits.
    EXPECT_TRUE(pages.changePending());
    EXPECT_EQ(PrjManager().CurrentPageName(), "$page_Walker");
    EXPECT_EQ(Kernel().rootProcess(), first);
    // carryOutPendingChange makes Next current, starts a new root process, and removes the walker
    // page's generator.
    pages.carryOutPendingChange();
    EXPECT_FALSE(pages.changePending());
    EXPECT_EQ(PrjManager().CurrentPageName(), "$page_Next");
    EXPECT_NE(Kernel().rootProcess(), nullptr);
    EXPECT_EQ(FindResource("usr.gen.$walker"), nullptr);
}

TEST_F(TProjectTest, ClassFolderWithoutAProjectIsReported) {
    TMessageCapture messages;
    // With no page loaded there is no project, so ClassFolder returns nullptr and shows this
    // message.
    EXPECT_EQ(PrjManager().ClassFolder(), nullptr);
    EXPECT_EQ(messages.text(), "TPrjManager.getClassList :: !?\n");
}

TEST_F(TProjectTest, StartupChoosesTheCommandLinePageThenMainPageThenTheFirstPage) {
    std::filesystem::create_directories(dir() / "Usr");
    WriteBytes(dir() / "Usr" / "A.cmml", PageSkeletonText());
    WriteBytes(dir() / "Usr" / "B.cmml", PageSkeletonText());
    const auto project = [&](const std::string& params) {
        // The project file in Usr lists pages A and B in that order, and the given param lines go
        // into its params folder.
        WriteBytes(dir() / "Usr" / "default.varnoprj",
                   "<resourcelist name=\"project\">\r\n <resourcelist name=\"pages\">\r\n"
                   "  <page name=\"$page_A\" src=\"A.cmml\"/>\r\n  <page name=\"$page_B\" src=\"B.cmml\"/>\r\n"
                   " </resourcelist>\r\n <resourcelist name=\"params\">\r\n" +
                       params + " </resourcelist>\r\n</resourcelist>\r\n");
    };
    const std::string programDir = SystemPath(dir());
    const std::string usrA = SystemPath(dir() / "Usr" / "A.cmml");
    const std::string usrB = SystemPath(dir() / "Usr" / "B.cmml");

    project("  <param name=\"mainPage\" value=\"$page_B\"/>\r\n  <param name=\"title\" value=\"Run\"/>\r\n"
            "  <param name=\"version\" value=\" 2\"/>\r\n");
    TStartupPage chosen = ChooseStartupPage(programDir, std::nullopt, "Usr\\default.varnoprj");
    // mainPage names $page_B, so B is chosen. The caption is built from title "Run" and version "
    // 2" as "Run 2".
    EXPECT_TRUE(SamePath(chosen.page, usrB)) << chosen.page;
    EXPECT_EQ(chosen.caption, "Run 2");

    // A page given on the command line wins over mainPage.
    chosen = ChooseStartupPage(programDir, usrA, "Usr\\default.varnoprj");
    EXPECT_TRUE(SamePath(chosen.page, usrA)) << chosen.page;

    project("  <param name=\"mainPage\" value=\"$page_Z\"/>\r\n");
    // A mainPage that names no listed page gives an empty page and the caption "Varno System".
    chosen = ChooseStartupPage(programDir, std::nullopt, "Usr\\default.varnoprj");
    EXPECT_EQ(chosen.page, "");
    EXPECT_EQ(chosen.caption, "Varno System");

    project("");
    // Without mainPage, the first listed page, A, is chosen.
    chosen = ChooseStartupPage(programDir, std::nullopt, "Usr\\default.varnoprj");
    EXPECT_TRUE(SamePath(chosen.page, usrA)) << chosen.page;
}

}  // namespace
}  // namespace varno::test
