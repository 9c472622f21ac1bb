// Panels from scripts: drawing compared with golden pictures, resizing, saves and loads in "files", map sprites.
#include <gtest/gtest.h>

#include <filesystem>

#include "KernelFixture.h"
#include "base/Path.h"
#include "graphics/image/ImageFile.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/SpriteList.h"
#include "runtime/Kernel.h"
#include "services/panels/Panel.h"
#include "support/graphics/GoldenImage.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// The screen sprite list and DrawState are reset in SetUp, so no sprite or drawing state from an
// earlier test reaches this one.
class PanelScripts : public test::TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        Boot();
        fs::create_directories(dir() / "page");
        SetResourceBaseDir(SystemPath(dir() / "page"));
        ScreenSprites().clear();
        DrawState() = TDrawState{};
    }
    void TearDown() override {
        ScreenSprites().clear();
        TKernelFixture::TearDown();
    }
    // Turns the panel handle a script stored in a global into the native TPanel behind it.
    TPanel& panel(const std::string& global) {
        TPanel* p = NativeOf<TPanel>(this->global(global));
        EXPECT_NE(p, nullptr);
        return *p;
    }
};

TEST_F(PanelScripts, ShapesAndCopiesDrawLikeTheirSprites) {
    // copyRect takes the 10×6 area from (2,2) to (12,8) and writes it to the 20×12 area from
    // (24,2) to (44,14). $_p exports the panel handle for the golden comparison.
    run("p = new Panel(48, 32); p.fillRect(2, 2, 20, 14, 255); p.drawLine(0, 31, 47, 0, 65280);"
        "s = new classes.scr.Sprite(); s.setPolygonPoint(0, 0, 0); s.setPolygonPoint(1, 10, 0);"
        "s.setPolygonPoint(2, 0, 10);"
        "p.fillPolygon(30, 18, 3, 16711680);"
        "p.copyRect(24, 2, 44, 14, p, 2, 2, 12, 8);"  // stretched to twice the size
        "$_p = p._h; $px = p.getPixel(3, 3); $out = p.getPixel(48, 0);");
    EXPECT_EQ(globalText("$px"), "255");
    // x = 48 is one past the panel's width of 48, so getPixel returns -1.
    EXPECT_EQ(globalText("$out"), "-1");
    test::ExpectMatchesGolden(panel("$_p").pixels(), "panel_shapes", "services");
}

TEST_F(PanelScripts, ResizingKeepsThePictureAndRoundsUpToThirtyTwo) {
    // Widths and heights round up to a multiple of 32, so 100×60 becomes 128×64. Shrinking to
    // 10×10 leaves the width at 128. The old picture stays at (99,49) and the newly added rows are
    // 0. The freed old handle and the made-up handle 12345 both report width 0.
    run("p = new Panel(100, 50); p.fillRect(0, 0, 100, 50, 255); old = p._h; p.resize(100, 60); $_grown = p._h;"
        "p.resize(10, 10); $same = p.getWidth();"
        "$w = p.getWidth(); $h = p.getHeight(); $corner = p.getPixel(99, 49); $new = p.getPixel(99, 55);"
        "p._h = old; $oldw = p.getWidth(); p._h = 12345; $none = p.getWidth(); p._h = $_grown;");
    EXPECT_EQ(globalText("$w"), "128");
    EXPECT_EQ(globalText("$h"), "64");
    EXPECT_EQ(globalText("$corner"), "255");
    EXPECT_EQ(globalText("$new"), "0");
    EXPECT_EQ(globalText("$oldw"), "0");  // the old panel was freed
    EXPECT_EQ(globalText("$same"), "128");
    EXPECT_EQ(globalText("$none"), "0");
}

TEST_F(PanelScripts, AnAbsurdSizeIsAnErrorNotAnAllocationFailure) {
    // Each script is evaluated as a whole class extending classes.lang.Object. A huge or negative
    // size must make Eval fail.
    EXPECT_NE(Eval("extends classes.lang.Object; p = new Panel(1000000, 1000000);"), kEvalOk);
    EXPECT_NE(Eval("extends classes.lang.Object; p = new Panel(-5, 10);"), kEvalOk);
    EXPECT_NE(Eval("extends classes.lang.Object; p = new Panel(10, 10); p.resize(100000, 10);"), kEvalOk);
}

TEST_F(PanelScripts, SavesAndLoadsStayInFilesAndKeepThePicture) {
    // "shot.PNG" saves only x 10..20, the green half. The C++ text "..\\\\shot.bmp" reaches the
    // script as "..\\shot.bmp". The comment's file name shows the separator removed, so the file
    // lands in files().
    run("p = new Panel(20, 10); p.fillRect(0, 0, 10, 10, 255); p.fillRect(10, 0, 20, 10, 65280);"
        "$bmp = p.save(\"shot.bmp\", 0, 0, 20, 10); $png = p.save(\"shot.PNG\", 10, 0, 20, 10);"
        "$bad = p.save(\"..\", 0, 0, 20, 10);"
        "$outside = p.save(\"..\\\\shot.bmp\", 0, 0, 5, 5);"  // separators removed: files\..shot.bmp
        "q = new Panel(1, 1); $l1 = q.load(\"shot.bmp\"); $w = q.getWidth(); $c = q.getPixel(15, 5);"
        "$l2 = q.load(\"shot.png\"); $w2 = q.getWidth(); $c2 = q.getPixel(0, 0);"
        "$l3 = q.load(\"missing.bmp\"); $w3 = q.getWidth();");
    EXPECT_EQ(globalText("$bmp"), "1");
    EXPECT_EQ(globalText("$png"), "1");
    EXPECT_EQ(globalText("$bad"), "0");
    EXPECT_EQ(globalText("$outside"), "1");
    EXPECT_TRUE(fs::exists(dir() / "page" / "files" / "..shot.bmp"));
    EXPECT_FALSE(fs::exists(dir() / "page" / "shot.bmp"));
    // The PNG was saved under the name as written, and only the 10-pixel-wide region went into it.
    EXPECT_EQ(ReadImageFile((dir() / "page" / "files" / "shot.PNG").string()).width, 10);
    EXPECT_EQ(globalText("$l1"), "1");
    // load() replaces the 1×1 panel with the 20×10 picture, whose pixel (15,5) is green.
    // "shot.png" then finds the file saved as "shot.PNG".
    EXPECT_EQ(globalText("$w"), "20");
    EXPECT_EQ(globalText("$c"), "65280");
    EXPECT_EQ(globalText("$l2"), "1");
    EXPECT_EQ(globalText("$w2"), "10");
    EXPECT_EQ(globalText("$c2"), "65280");
    EXPECT_EQ(globalText("$l3"), "0");
    EXPECT_EQ(globalText("$w3"), "10");  // the old panel stays
}

TEST_F(PanelScripts, APanelShowsAsAMapSpriteThatOutlivesItsPanel) {
    // The panel is drawn as a sprite owned by o at (4,6) with depth 3. It is then freed twice.
    run("o = new Object(); p = new Panel(8, 8); p.setTarget(o); p.fillRect(0, 0, 8, 8, 255);"
        "p.setTransparentColor(0); p.draw(4, 6, 3); p.free(); p.free(); $_o = o;");
    ASSERT_EQ(ScreenSprites().size(), 1u);
    EXPECT_EQ(ScreenSprites().at(0).owner(), AsObject(global("$_o")));
    EXPECT_EQ(ScreenSprites().at(0).depth(), 3);
    // The 8×8 sprite at (4,6) covers (5,7) but not (3,7).
    TSoftCanvas canvas(16, 16, PlatformFonts());
    ScreenSprites().drawList(canvas);
    EXPECT_EQ(canvas.pixels().colorAt(5, 7), 255u);  // drawn from the snapshot after the free
    EXPECT_EQ(canvas.pixels().colorAt(3, 7), 0u);
}

}  // namespace
}  // namespace varno
