// The pattern dialog's logic: proposed names, the name rule, the grid, Add, Delete and Edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PatternTestSupport.h"
#include "base/MessageBox.h"
#include "graphics/pattern/FormPat.h"
#include "graphics/pattern/PatternResources.h"
#include "resources/TreeFixture.h"
#include "runtime/NativeContract.h"

namespace varno {
namespace {

using namespace test;

// The name is "$pat_" plus the last path part, with its last extension dropped and every character
// that is not a letter, digit or underscore removed. A dot in a folder name is no extension. A
// file named only ".bmp", or an empty path, leaves just "$pat_".
TEST(PatternNames, TheProposedNameIsTheFileNameWithoutExtensionOrOtherCharacters) {
    struct TCase {
        const char* file;
        const char* name;
    };
    const TCase cases[] = {
        {"C:\\game\\Hero Walk.bmp", "$pat_HeroWalk"},
        {"\\a\\b\\my-pic_2.BMP", "$pat_mypic_2"},
        {"shots.old.png", "$pat_shotsold"},  // only the last extension goes
        {"\\dir.x\\noext", "$pat_noext"},
        {"\\dir\\.bmp", "$pat_"},
        {"", "$pat_"},
    };
    for (const TCase& c : cases) EXPECT_EQ(PatternNameOf(c.file), c.name) << c.file;
}

// A lone "$" is valid. A second "$", a space, a hyphen, text before the dollar, or a lead byte
// left without its second byte make the name invalid.
TEST(PatternNames, ADollarFollowedByLettersDigitsUnderscoresOrTwoByteCharacters) {
    struct TCase {
        const char* name;
        bool valid;
    };
    const TCase cases[] = {
        {"$", true},          {"$pat_Hero2", true}, {"$\x82\xa0\x83\x41", true},  // two two-byte characters
        {"$_\x88\x9f_", true}, {"pat_a", false},    {"", false},
        {"$a-b", false},      {"$a b", false},      {"$$", false},
        {"$\x82", false},  // a lead byte without its second byte
        {"a$", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsValidPatternName(c.name), c.valid) << c.name;
}

class PatternForm : public TTreeFixture {
protected:
    void SetUp() override {
        TTreeFixture::SetUp();
        InstallPatternResources();
    }
    // A project with the kernel's and the page's pattern folders and one picture of each.
    void useProject() {
        // k.bmp, with two patterns, is named by both the kernel's $pat_k and the page's $pat_old;
        // hero.bmp, with three, is written but not yet named by any resource.
        picture("k.bmp", 2);
        picture("hero.bmp", 3);
        setRoot(
            "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
            "<resourcelist name=\"patterns\"><cpattern name=\"$pat_k\" src=\"k.bmp\"/></resourcelist>"
            "<resourcelist name=\"usr\"><resourcelist name=\"patterns\">"
            "<cpattern name=\"$pat_old\" src=\"k.bmp\"/></resourcelist></resourcelist></resourcelist>");
    }
    // A picture with `count` framed patterns side by side, in the program directory.
    std::string picture(const std::string& name, int count) {
        // Each frame takes 7 columns from x = 1. With count 3 the picture is 23 wide, with frames
        // at 1–6, 8–13 and 15–20, each 4 × 4 inside.
        TImage image = Picture(7 * count + 2, 8);
        for (int i = 0; i < count; ++i) Frame(image, 1 + 7 * i, 1, 6 + 7 * i, 6, kRed);
        WriteBmp(hostDir() / name, image);
        return programDir() + "\\" + name;
    }
    // The same program-directory path that picture returns, without writing any file.
    std::string path(const std::string& name) const { return programDir() + "\\" + name; }

    TFakeSurfaces surfaces;
    TMessageCapture messages;
};

TEST_F(PatternForm, TheGridListsThePagePatternsAndOneEmptyRow) {
    TFormPat form;
    // With no project the grid still holds its one empty row for a new entry.
    form.refill();
    EXPECT_EQ(form.rows(), (std::vector<TPatRow>{{}}));
    useProject();
    form.refill();
    // Only the page's $pat_old is listed; the kernel's $pat_k is not.
    EXPECT_EQ(form.rows(), (std::vector<TPatRow>{{"$pat_old", path("k.bmp")}, {}}));

    // Clicking a row copies its file, then its name, into the boxes.
    EXPECT_EQ(form.name(), "$");
    form.selectRow(0);
    EXPECT_EQ(form.file(), path("k.bmp"));
    EXPECT_EQ(form.name(), "$pat_old");
    // Row 1 is the empty row and row 7 is past the end; both leave the file box empty.
    form.selectRow(1);
    EXPECT_EQ(form.file(), "");
    form.selectRow(7);
    EXPECT_EQ(form.file(), "");
}

TEST_F(PatternForm, ChangingTheFileProposesAName) {
    TFormPat form;
    form.setFile(path("Hero 1.bmp"));
    EXPECT_EQ(form.name(), "$pat_Hero1");
    form.setName("$mine");
    // setFile proposes a name only when the file text changes.
    form.setFile(path("Hero 1.bmp"));  // the same text: no change, the name stays
    EXPECT_EQ(form.name(), "$mine");
}

TEST_F(PatternForm, AddJoinsThePageFolderAndReloads) {
    useProject();
    TFormPat form;
    form.add("");  // the file dialog was cancelled
    EXPECT_EQ(form.name(), "$");

    form.add(picture("hero.bmp", 3));
    EXPECT_EQ(messages.count(), 0);
    // A successful add gives no message and empties both boxes.
    EXPECT_EQ(form.name(), "");
    EXPECT_EQ(form.file(), "");
    ASSERT_EQ(form.rows().size(), 3u);
    EXPECT_EQ(form.rows()[1], (TPatRow{"$pat_hero", path("hero.bmp")}));
    // Reloaded: the kernel's image, the page's old one, then the new one.
    EXPECT_EQ(Patterns().total(), 2 + 2 + 3);
    ASSERT_NE(GlobalCell("$pat_hero"), nullptr);
    // $pat_hero's first number is 4, because the kernel's k.bmp (2) and the page's k.bmp (2) come
    // before it.
    EXPECT_EQ(GlobalCell("$pat_hero")->asInt(), 4);

    // The same name again: refused, the boxes keep what they show.
    form.add(path("hero.bmp"));
    EXPECT_EQ(messages.text(), "$pat_hero already exists.\n");
    // The grid is not reloaded: it still holds the two entries and the empty row.
    EXPECT_EQ(form.rows().size(), 3u);
    EXPECT_EQ(form.file(), path("hero.bmp"));
}

TEST_F(PatternForm, AddRefusesAnInvalidNameAndNeedsThePageFolder) {
    TFormPat form;
    form.setFile(path("k.bmp"));
    form.setName("$bad name");
    // picture returns the same text that setFile was given, so no new name is proposed and the bad
    // name typed above is the one checked.
    form.add(picture("k.bmp", 1));
    EXPECT_EQ(messages.text(), "$bad name: Invalid name.\n");

    // Without "usr.patterns" a valid name does nothing more.
    setRoot("<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist></resourcelist>");
    // The new file text proposes $pat_hero, which is valid. Yet with no usr.patterns folder
    // nothing is added or reloaded, and no second message appears.
    form.add(picture("hero.bmp", 1));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(form.name(), "$pat_hero");
    EXPECT_TRUE(Patterns().images().empty());
}

TEST_F(PatternForm, AFileFromElsewhereIsCopiedIntoTheProject) {
    useProject();
    TTempDir elsewhere;
    TImage image = Picture(10, 8);
    Frame(image, 1, 1, 6, 6, kRed);
    WriteBmp(elsewhere.path() / "Walk.bmp", image);
    // A different file already in the project under the same name is overwritten by the copy.
    WriteBytes(hostDir() / "Walk.bmp", "an older file of that name");

    TFormPat form;
    form.add(SystemPath(elsewhere.path() / "Walk.bmp"));
    EXPECT_EQ(messages.count(), 0) << messages.text();
    EXPECT_EQ(ReadBytes(hostDir() / "Walk.bmp"), BmpBytes(image));
    EXPECT_EQ(form.rows()[1], (TPatRow{"$pat_Walk", path("Walk.bmp")}));
}

TEST_F(PatternForm, DeleteRemovesTheNamedResourceWithoutReloading) {
    useProject();
    ReloadAllPatterns();
    TFormPat form;
    form.refill();
    // Typed in capitals, the name still finds and removes $pat_old.
    form.setName("$PAT_OLD");
    form.remove();
    EXPECT_EQ(form.rows(), (std::vector<TPatRow>{{}}));
    EXPECT_EQ(FindResource("usr.patterns.$pat_old"), nullptr);
    EXPECT_EQ(Patterns().total(), 4);  // not reloaded

    // Nothing by that name is left, so the second Delete reports the name as it was typed.
    form.remove();
    EXPECT_EQ(messages.text(), "$PAT_OLD\n");
}

TEST_F(PatternForm, EditOpensOnlyAFileThatExists) {
    TFormPat form;
    EXPECT_FALSE(form.fileToEdit());
    form.setFile(picture("k.bmp", 1));
    ASSERT_TRUE(form.fileToEdit());
    // The two paths are compared in canonical form rather than as spelled.
    EXPECT_EQ(std::filesystem::canonical(*form.fileToEdit()), std::filesystem::canonical(hostDir() / "k.bmp"));
    form.setFile(path("gone.bmp"));
    EXPECT_FALSE(form.fileToEdit());
    // Without an argument the project directory is the program directory; a given one is kept as
    // it is.
    EXPECT_EQ(form.projectDir(), programDir());
    EXPECT_EQ(TFormPat("\\elsewhere").projectDir(), "\\elsewhere");
}

}  // namespace
}  // namespace varno
