// Window captions through the message file: lookup order, replaced texts, menu labels.
#include <gtest/gtest.h>

#include <string>

#include "runtime/Messages.h"
#include "support/TestSupport.h"
#include "tools/Captions.h"

namespace varno {
namespace {

class CaptionsTest : public ::testing::Test {
protected:
    CaptionsTest() : m_saved(ProgramDir()) { SetProgramDir(m_dir.path()); }
    ~CaptionsTest() override { SetProgramDir(m_saved); }
    void writeMessages(const std::string& text) {
        test::WriteBytes(m_dir.path() / "Kernel" / "message.ini", text);
        SetProgramDir(m_dir.path());  // read the file afresh
    }

private:
    test::TTempDir m_dir;
    std::filesystem::path m_saved;
};

TEST_F(CaptionsTest, BeforeTheFirstPassEveryLookupAnswersItsKey) {
    TCaptionTable table;
    EXPECT_EQ(table.text(TCaptionWindow::About, "Title"), "Title");
    EXPECT_EQ(table.font(TCaptionWindow::Main), "Arial");
    EXPECT_FALSE(table.filled());
}

TEST_F(CaptionsTest, KeysAreLookedUpInTheWindowsOrderAsOftenAsControlsCarryThem) {
    TCaptionTable table;
    LocalizeWindows(table);
    const auto& entries = table.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().key, "Application Properties");
    EXPECT_EQ(entries.back().key, "&No");
    int arial = 0;
    int files = 0;
    int runs = 0;
    for (const TCaptionEntry& e : entries) {
        arial += e.key == "Arial";
        files += e.key == "&File";
        runs += e.key == "&Run";
    }
    EXPECT_EQ(arial, 9);  // About: window and five labels; Input, main and Yes/No: one each
    EXPECT_EQ(files, 2);
    EXPECT_EQ(runs, 2);
    // The four windows come one after the other.
    const std::vector<TCaptionWindow> order = {TCaptionWindow::About, TCaptionWindow::Input, TCaptionWindow::Main,
                                               TCaptionWindow::YesNo};
    std::size_t w = 0;
    for (const TCaptionEntry& e : entries) {
        while (w < order.size() && e.window != order[w]) ++w;
        ASSERT_LT(w, order.size()) << e.key;
    }
    EXPECT_EQ(table.fills(), 1);
}

TEST_F(CaptionsTest, TheMessageFileReplacesCaptionsFontsAndLabels) {
    writeMessages("Arial=IPAGothic\r\ncancel=Abbrechen\r\nInput=\r\n&Yes=&Ja\r\n");
    TCaptionTable table;
    LocalizeWindows(table);
    EXPECT_EQ(table.font(TCaptionWindow::YesNo), "IPAGothic");
    EXPECT_EQ(table.text(TCaptionWindow::Input, "Cancel"), "Abbrechen");  // keys ignore case
    EXPECT_EQ(table.text(TCaptionWindow::Input, "Input"), "Input");       // an empty value keeps the English
    EXPECT_EQ(table.text(TCaptionWindow::YesNo, "&Yes"), "&Ja");
    EXPECT_EQ(table.text(TCaptionWindow::About, "Cancel"), "Cancel");  // not a control of that window

    // The language command applies the texts again: a changed file takes effect.
    writeMessages("Confirm=Bestaetigen\r\n");
    LocalizeWindows(table);
    EXPECT_EQ(table.text(TCaptionWindow::YesNo, "Confirm"), "Bestaetigen");
    EXPECT_EQ(table.text(TCaptionWindow::Input, "Cancel"), "Cancel");
    EXPECT_EQ(table.fills(), 2);
}

TEST(MenuLabelTest, AcceleratorsAreDropped) {
    const struct {
        const char* caption;
        const char* label;
    } cases[] = {
        {"&File", "File"},
        {"E&xit", "Exit"},
        {"Cut(&X)", "Cut"},
        {"Save &as..", "Save as.."},
        {"R&&D", "R&D"},
        {"\x90\x56\x8b\x4b(&N)...", "\x90\x56\x8b\x4b..."},
        {"\x83\x26", "\x83\x26"},  // a double-byte character whose trail byte is '&'
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MenuLabel(c.caption), c.label) << c.caption;
}

}  // namespace
}  // namespace varno
