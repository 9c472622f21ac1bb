// The dialogs driven headless from scripts: statuses, texts, answers of an input script, and the cancel status.
#include <gtest/gtest.h>

#include "KernelFixture.h"
#include "runtime/Kernel.h"
#include "runtime/host/headless/HeadlessInput.h"
#include "services/dialogs/Dialogs.h"
#include "services/input/InputScript.h"

namespace varno {
namespace {

class DialogScripts : public test::TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        // Boot runs in SetUp, so every test in this fixture runs its scripts on a booted kernel.
        Boot();
    }
};

// With no input script, a status of 0 before open changes to 2 once open returns. The texts keep
// what the script gave: the input box its default "Ann", the editor "memo".
TEST_F(DialogScripts, WithoutAnswersTheDialogsCloseWithTheirCancelStatus) {
    run("b = new InputBox(); $before = b.getStatus(); b.open(\"Name\", \"Your name:\", \"Ann\");"
        "$status = b.getStatus(); $text = b.getText();"
        "s = new SelectBox(); s.open(\"Save?\", null, \"Yes\", \"No\", \"Later\");"
        "$select = s.getStatus();"
        "e = new classes.util.TextEditor(); e.setText(\"memo\"); e.edit(10, 20, 200, 100, \"Gothic\", 12, 1);"
        "$editing = e.isEditing(); $memo = e.getText();");
    EXPECT_EQ(globalText("$before"), "0");
    EXPECT_EQ(globalText("$status"), "2");
    EXPECT_EQ(globalText("$text"), "Ann");
    EXPECT_EQ(globalText("$select"), "2");
    EXPECT_EQ(globalText("$editing"), "0");
    EXPECT_EQ(globalText("$memo"), "memo");
    // The select box's second argument was null, and its caption reads "Confirm".
    const TFormYesNo& select = Dialogs().select();
    EXPECT_EQ(select.caption, "Confirm");
    EXPECT_EQ(select.label, "Save?");
    EXPECT_TRUE(select.shown[2]);
    EXPECT_FALSE(select.shown[3]);  // "null": hidden
    EXPECT_EQ(Dialogs().input().caption, "Name");
    EXPECT_EQ(Dialogs().editor().x, 10);
    // Passing 1 as the editor's last argument leaves it recorded as single-line.
    EXPECT_TRUE(Dialogs().editor().singleLine);
}

TEST_F(DialogScripts, AnswersOfAnInputScriptArriveOnTheirFrames) {
    THeadlessInput input;
    // Each script line gives a frame number, the dialog it answers and the answer. For input the
    // answer is ok and the rest of the line, spaces included, as the text.
    TInputPlayer player(TInputScript::Parse("5 input ok Ann Lee\n6 select close\n7 select 3\n8 edit a line\n",
                                            "answers.txt"),
                        input, {});
    // Frame 0 has no line, so both boxes open with no answer yet.
    player.playFrame(0);
    run("$_b = new InputBox(); $_b.open(null, null, \"\"); $s0 = $_b.getStatus();"
        "$_s = new SelectBox(); $_s.open(\"Pick\", \"T\", \"A\", \"B\", \"C\", \"D\"); $t0 = $_s.getStatus();");
    EXPECT_EQ(globalText("$s0"), "0");  // open: the answer is still to come
    EXPECT_EQ(globalText("$t0"), "0");
    player.playFrame(5);
    run("$s1 = $_b.getStatus(); $name = $_b.getText();");
    EXPECT_EQ(globalText("$s1"), "1");
    EXPECT_EQ(globalText("$name"), "Ann Lee");
    player.playFrame(6);
    run("$t1 = $_s.getStatus();");
    // "select close" on frame 6 gives status -1.
    EXPECT_EQ(globalText("$t1"), "-1");  // closed with the close box
    player.playFrame(8);                 // the select answer arrives while no box is open
    run("$_s.open(\"Pick\", \"T\", \"A\", \"B\", \"C\", \"D\"); $t2 = $_s.getStatus();"
        "e = new classes.util.TextEditor(); e.edit(0, 0, 100, 100, \"Gothic\", 12);"
        "$editing = e.isEditing(); $line = e.getText();");
    // The select answer from the script is already waiting, so this open reports 3 at once. The
    // editor takes "a line" as its text and is not left editing.
    EXPECT_EQ(globalText("$t2"), "3");
    EXPECT_EQ(globalText("$editing"), "0");
    EXPECT_EQ(globalText("$line"), "a line");
}

TEST(DialogInputScript, BadAnswerLinesAreReportedWithTheirLine) {
    // 5 is not among select's answers 1 to 4 or close, and "maybe" is no input answer, so both
    // lines throw.
    EXPECT_THROW(TInputScript::Parse("1 select 5\n", "a.txt"), EInputScript);
    EXPECT_THROW(TInputScript::Parse("1 input maybe\n", "a.txt"), EInputScript);
    try {
        TInputScript::Parse("\n2 select\n", "a.txt");
        FAIL();
    } catch (const EInputScript& e) {
        EXPECT_STREQ(e.what(), "a.txt:2: expected \"FRAME select 1|2|3|4|close\"");
    }
}

}  // namespace
}  // namespace varno
