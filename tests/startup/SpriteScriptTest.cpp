// The sprite natives reached from scripts through the kernel's Sprite class.
#include <gtest/gtest.h>

#include "KernelFixture.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/SpriteList.h"
#include "runtime/Kernel.h"

namespace varno {
namespace {

class SpriteScripts : public test::TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        Boot();
        ScreenSprites().clear();
        DrawState() = TDrawState{};
        Kernel().setDrawFlag(true);
    }
    void TearDown() override {
        Kernel().setDrawFlag(false);
        ScreenSprites().clear();
        DrawState() = TDrawState{};
        TKernelFixture::TearDown();
    }

    std::string drawn() {
        test::TRecordingCanvas canvas;
        ScreenSprites().drawList(canvas);
        return canvas.joined();
    }
};

TEST_F(SpriteScripts, TheSpriteClassDrawsEveryKind) {
    run("s = new classes.scr.Sprite();"
        "s.setDrawOffset(10, 20);"
        "s.drawText(10, 20, \"hi\");"
        "s.setFont(\"Gothic\", 1);"
        "s.drawText(10, 20, \"bold\", rgb(255, 0, 0), 16, -1);"
        "s.drawLine(10, 20, 30, 40);"
        "s.fillRect(10, 20, 15, 25, 255, 5);"
        "s.setPolygonPoint(0, 0, 0); s.setPolygonPoint(1, 4, 0); s.setPolygonPoint(2, 0, 4);"
        "s.fillPolygon(10, 20, 3, 65280, 2);"
        "s.drawPattern(10, 20, 1000);"  // no such pattern: a sprite that draws nothing
        "$width = s.patternWidth(1000); $sheet = s.patternWidth($pat_sheet); $text = s.textWidth(\"hi\");"
        "$_tmp_s = s;");
    EXPECT_EQ(drawn(),
              "fill (0,0,5,5) #0000ff\n"
              "polygon 0,0 4,0 0,4 #00ff00\n"
              "text 0,0 \"hi\" font=\"\" 12pt #ffffff\n"
              "line 0,0 to 20,20 #ffffff\n"
              "text 0,0 \"bold\" font=\"Gothic\" bold 16pt #0000ff\n");
    EXPECT_EQ(globalText("$width"), "0");
    EXPECT_EQ(globalText("$sheet"), "32");  // the kernel's own picture sheet
    EXPECT_EQ(globalText("$text"), "0");  // no screen canvas to measure with
    // Every sprite is owned by the object that drew it.
    const TValue s = global("$_tmp_s");
    ASSERT_EQ(s.tag, tvObject);
    for (std::size_t i = 0; i < ScreenSprites().size(); ++i) EXPECT_EQ(ScreenSprites().at(i).owner(), AsObject(s));
}

TEST_F(SpriteScripts, ScaledPatternsAndMapsThroughTheWrappers) {
    run("s = new classes.scr.Sprite(); s.drawPatternEx(1, 2, 0); s.drawMap(0, 0, 10, 10);");
    // No map surface: the map draws nothing; the scaled pattern is made with the defaults.
    ASSERT_EQ(ScreenSprites().size(), 1u);
    Kernel().setDrawFlag(false);
    run("s = new classes.scr.Sprite(); s.drawPatternEx(1, 2, 0); s.drawText(0, 0, \"x\");");
    EXPECT_EQ(ScreenSprites().size(), 1u);
}

}  // namespace
}  // namespace varno
