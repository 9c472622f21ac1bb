// Message boxes: the installed box, standard error without one, and restoring what was there.
#include <gtest/gtest.h>

#include <string>

#include "base/MessageBox.h"

namespace varno {
namespace {

struct TListBox : IMessageBox {
    std::string seen;
    void show(std::string_view text) override { seen += std::string(text) + ";"; }
};

TEST(MessageBox, WithoutABoxTextGoesToStandardErrorAsUtf8) {
    testing::internal::CaptureStderr();
    ShowMessage("\x8A\xBF\x8E\x9A!");  // Shift-JIS "kanji"
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\xE6\xBC\xA2\xE5\xAD\x97!\n");
}

TEST(MessageBox, ScopesNestAndRestoreTheBoxBefore) {
    TListBox outer;
    TListBox inner;
    {
        TMessageBoxScope a(outer);
        ShowMessage("1");
        {
            TMessageBoxScope b(inner);
            TMessageCapture capture;
            ShowMessage("2");
            EXPECT_EQ(capture.text(), "2\n");
        }
        ShowMessage("3");
    }
    EXPECT_EQ(outer.seen, "1;3;");
    EXPECT_EQ(inner.seen, "");
    EXPECT_EQ(InstallMessageBox(nullptr), nullptr);
}

TEST(MessageBox, HandlersAndBoxesRestoreEachOther) {
    std::string fromHandler;
    const MessageHandler before = SetMessageHandler([&](std::string_view t) { fromHandler += std::string(t) + ";"; });
    ShowMessage("a");
    {
        // A box installed over a handler, with a handler installed and restored inside:
        // leaving the box's scope must bring the first handler back, not a stale one.
        TMessageCapture capture;
        const MessageHandler overCapture = SetMessageHandler([](std::string_view) {});
        ShowMessage("lost");
        SetMessageHandler(overCapture);
        ShowMessage("b");
        EXPECT_EQ(capture.text(), "b\n");
    }
    ShowMessage("c");
    SetMessageHandler(before);
    EXPECT_EQ(fromHandler, "a;c;");
    testing::internal::CaptureStderr();
    ShowMessage("d");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "d\n");
}

TEST(MessageBox, AHandlerMayReplaceItselfWhileItRuns) {
    int calls = 0;
    const MessageHandler before = SetMessageHandler([&](std::string_view) {
        ++calls;
        SetMessageHandler([](std::string_view) {});  // the running handler must survive this
    });
    ShowMessage("once");
    ShowMessage("twice");
    EXPECT_EQ(calls, 1);
    SetMessageHandler(before);
}

}  // namespace
}  // namespace varno
