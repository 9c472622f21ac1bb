// Message boxes: the installed box, standard error without one, and restoring what was there.
#include <gtest/gtest.h>

#include <string>

#include "base/MessageBox.h"

namespace varno {
namespace {

// Appends each shown text and a ";" so a test can check both the order and the number of messages
// that reached this box.
struct TListBox : IMessageBox {
    std::string seen;
    void show(std::string_view text) override { seen += std::string(text) + ";"; }
};

TEST(MessageBox, WithoutABoxTextGoesToStandardErrorAsUtf8) {
    testing::internal::CaptureStderr();
    ShowMessage("\x8A\xBF\x8E\x9A!");  // Shift-JIS "kanji"
    // The Shift-JIS bytes are expected back as their UTF-8 form, with a newline added after the
    // text.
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
            // While the capture is live, the message lands in it rather than in the inner box,
            // which is why inner.seen stays empty.
            ShowMessage("2");
            EXPECT_EQ(capture.text(), "2\n");
        }
        ShowMessage("3");
    }
    EXPECT_EQ(outer.seen, "1;3;");
    EXPECT_EQ(inner.seen, "");
    // With both scopes ended, no box should be installed any more, so installing none hands back
    // nullptr.
    EXPECT_EQ(InstallMessageBox(nullptr), nullptr);
}

}  // namespace
}  // namespace varno
