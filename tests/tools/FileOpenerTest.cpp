// OpenFile and NewFile: the pause refusal, the empty-page skeleton, the load callback, the dialog request.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/Error.h"
#include "base/MessageBox.h"
#include "runtime/Kernel.h"
#include "runtime/host/headless/HeadlessWindowChrome.h"
#include "support/TestSupport.h"
#include "tools/FileOpener.h"

namespace varno {
namespace {

// Each test gets a TFileOpener whose load callback records the loaded paths in opened and whose
// window chrome is headless; messages collects the texts the opener shows.
class FileOpenerTest : public ::testing::Test {
protected:
    std::string pathOf(const char* name) const { return (dir.path() / name).string(); }

    test::TTempDir dir;
    TMessageCapture messages;
    THeadlessWindowChrome chrome;
    std::vector<std::string> opened;
    // Declared after opened and chrome, so both exist before this member is constructed; the
    // callback captures this.
    TFileOpener files{[this](const std::string& path) { opened.push_back(path); }, &chrome};
};

// A handed-over name whose file is missing gets a skeleton with CR LF line ends: a "usr" list
// holding empty "patterns", "classes" and "gen" lists. Then the callback loads it, it becomes the
// current file, and it becomes the loader window's caption.
TEST_F(FileOpenerTest, AMissingFileIsCreatedAsAnEmptyPageAndLoaded) {
    const std::string path = pathOf("new.cmml");
    files.handOver(path);
    EXPECT_EQ(files.openFile(), TOpenResult::Opened);
    EXPECT_EQ(test::ReadBytes(path),
              "<resourcelist name=\"usr\">\r\n <resourcelist name=\"patterns\">\r\n </resourcelist>\r\n"
              " <resourcelist name=\"classes\">\r\n </resourcelist>\r\n <resourcelist name=\"gen\">\r\n"
              " </resourcelist>\r\n</resourcelist>\r\n");
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_EQ(files.currentFile(), path);
    EXPECT_EQ(chrome.caption(TWindowKind::Loader), path);
}

TEST_F(FileOpenerTest, AnExistingFileIsLoadedUntouchedAndTheNameIsUsedOnce) {
    const std::string path = pathOf("page.cmml");
    test::WriteBytes(path, "<resourcelist name=\"usr\"></resourcelist>");
    files.handOver(path);
    EXPECT_EQ(files.openFile(), TOpenResult::Opened);
    EXPECT_EQ(test::ReadBytes(path), "<resourcelist name=\"usr\"></resourcelist>");
    // The handed-over name is forgotten: without a dialog the next call has no name.
    EXPECT_EQ(files.openFile(), TOpenResult::NoName);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(FileOpenerTest, TheDebuggerPauseRefusesWithAMessageAndKeepsTheName) {
    const std::string path = pathOf("later.cmml");
    files.handOver(path);
    // Setting stopped stands for the debugger pause. It is cleared again before the checks so that
    // the final openFile can succeed.
    ProcessGlobals().stopped = true;
    const TOpenResult result = files.openFile();
    ProcessGlobals().stopped = false;
    EXPECT_EQ(result, TOpenResult::Refused);
    EXPECT_EQ(messages.text(),
              "\x90\xe6\x82\xc9\x83\x66\x83\x6f\x83\x62\x83\x4f\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x81\x75"
              "\x92\xe2\x8e\x7e\x81\x76\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is created during the pause";
    // The refused call kept the handed-over name, so this call opens it and creates the file.
    EXPECT_EQ(files.openFile(), TOpenResult::Opened);
}

TEST_F(FileOpenerTest, WithoutANameTheDialogIsRequestedWithItsTitle) {
    // With a dialog available and no name, newFile and openFile each leave one request with its
    // own title; takeDialogRequest hands a request out once and then returns empty.
    files.setDialogAvailable(true);
    EXPECT_EQ(files.newFile(), TOpenResult::AskingName);
    auto request = files.takeDialogRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, "\x90\x56\x8b\x4b\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\x77\x92\xe8");
    EXPECT_NE(request->filter.find("|*.cmml|"), std::string::npos);
    EXPECT_FALSE(files.takeDialogRequest()) << "taken once";
    EXPECT_EQ(files.openFile(), TOpenResult::AskingName);
    EXPECT_EQ(files.takeDialogRequest()->title, "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xad");
}

TEST_F(FileOpenerTest, FailuresAreShownAndLeaveTheCurrentFile) {
    files.setCurrentFile("Usr\\old.cmml");
    // A file that cannot be created: its folder does not exist.
    files.handOver(pathOf("no/such/folder/page.cmml"));
    // The folder does not exist, so the skeleton cannot be written. The result is Failed with a
    // message naming the file.
    EXPECT_EQ(files.openFile(), TOpenResult::Failed);
    EXPECT_NE(messages.text().find("page.cmml cannot be created."), std::string::npos);
    // A page that fails to load.
    TFileOpener failing([](const std::string&) { throw EVarno("page.cmml: syntax error"); }, &chrome);
    failing.setCurrentFile("Usr\\old.cmml");
    failing.handOver(pathOf("bad.cmml"));
    EXPECT_EQ(failing.openFile(), TOpenResult::Failed);
    EXPECT_NE(messages.text().find("page.cmml: syntax error"), std::string::npos);
    EXPECT_EQ(failing.currentFile(), "Usr\\old.cmml");
    EXPECT_EQ(files.currentFile(), "Usr\\old.cmml");
}

}  // namespace
}  // namespace varno
