// The log, error reports and the message table.
#include <gtest/gtest.h>

#include "RuntimeFixture.h"
#include "base/MessageBox.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

// Points the program directory at a temporary folder for one test.
class TProgramDirScope {
public:
    // m_saved is declared before m_dir, so the current directory is read before the temporary
    // folder exists and is set.
    TProgramDirScope() : m_saved(ProgramDir()) { SetProgramDir(m_dir.path()); }
    // Restored before m_dir is destroyed, so later tests never point at a removed folder.
    ~TProgramDirScope() { SetProgramDir(m_saved); }
    // The message table is read from Kernel/message.ini under the program directory.
    void writeMessages(const std::string& text) { test::WriteBytes(m_dir.path() / "Kernel" / "message.ini", text); }

private:
    std::filesystem::path m_saved;
    test::TTempDir m_dir;
};

TEST(GetMsg, WithoutAFileEveryKeyIsItself) {
    TProgramDirScope dir;
    for (const char* key : {"Cancel", " is undefined.", "", "Stopping"}) EXPECT_EQ(GetMsg(key), key);
}

TEST(GetMsg, TheFileReplacesKeysWithoutRegardToCase) {
    TProgramDirScope dir;
    // Both CRLF and LF endings are used. A line without '=' replaces nothing, and "a=b=c" splits
    // at its first '=' only.
    dir.writeMessages(
        "cancel=Abbrechen\r\n"
        " is undefined.= ist nicht definiert.\r\n"
        "Stopping=\r\n"
        "no equals sign here\r\n"
        "CLASS=Second\n"
        "Class=Klasse\n"
        "a=b=c\n");
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"Cancel", "Abbrechen"},
        {"CANCEL", "Abbrechen"},
        {" is undefined.", " ist nicht definiert."},
        {"is undefined.", "is undefined."},  // the leading space is part of the key
        {"Stopping", "Stopping"},            // an empty value leaves the English text
        {"no equals sign here", "no equals sign here"},
        {"Class", "Klasse"},                 // the first line in sorted order wins
        {"a", "b=c"},
        {"missing", "missing"},
    };
    // The key is printed with any failure, because several rows differ only in case or spacing.
    for (const auto& c : cases) EXPECT_EQ(GetMsg(c.key), c.text) << c.key;
}

TEST(GetMsg, NativeBindingMessageIsJoinedFromLookedUpPieces) {
    TProgramDirScope dir;
    dir.writeMessages(" is undefined.= fehlt.\n");
    auto cls = test::MakeClass("Panel", {});
    TMessageCapture capture;
    BindNative(*cls, "_n_show", nullptr);
    // Only the " is undefined." piece is looked up and replaced; the rest of the line keeps its
    // English text.
    EXPECT_EQ(capture.text(), "ClassPanel: native function_n_show fehlt.\n");
}

TEST(Log, LinesShowNothingReportsShowTheirText) {
    test::TUpcallScope hooks;
    int duties = 0;
    hooks.duties().onDuties = [&] { ++duties; };
    TMessageCapture capture;
    Log("Compiling classes\\a.varno");
    StatusText("busy");
    TTraceList trace;
    trace.add("a.varno", 12);
    LogWithTrace("printed", trace);
    // Log, StatusText and LogWithTrace record lines without showing the user anything.
    EXPECT_EQ(capture.count(), 0);
    ReportError("Something failed", false);
    // ReportError with false is logged but not shown.
    EXPECT_EQ(capture.count(), 0);
    ReportError("Something failed", true);
    ReportSourceError("Syntax Errora.varno", "a.varno", 40, true);
    EXPECT_EQ(capture.text(), "Something failed\nSyntax Errora.varno\n");
    // The duties hook ran five times across the six calls above.
    EXPECT_EQ(duties, 5);
}

TEST(Log, VerboseLinesGoToStandardError) {
    SetLogVerbose(true);
    testing::internal::CaptureStderr();
    Log("Starting System..");
    TTraceList trace;
    trace.add("b.varno", 7);
    LogWithTrace("hello", trace);
    const std::string err = testing::internal::GetCapturedStderr();
    // Verbose is switched off again before the checks, so the "quiet" line below shows that
    // non-verbose logging writes nothing to stderr.
    SetLogVerbose(false);
    // A trace entry is printed under its line as "  at file:line".
    EXPECT_EQ(err, "Starting System..\nhello\n  at b.varno:7\n");
    testing::internal::CaptureStderr();
    Log("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Log, ReadyFlag) {
    EXPECT_FALSE(Ready());
    SetReady(true);
    EXPECT_TRUE(Ready());
    // Reset so later tests start with the flag cleared.
    SetReady(false);
}

}  // namespace
}  // namespace varno
