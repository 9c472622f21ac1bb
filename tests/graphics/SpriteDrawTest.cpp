// Drawing the sprite list: the depth order and what each kind of sprite asks of the canvas.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SpriteFixture.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/MapSprite.h"
#include "graphics/sprite/ShapeSprites.h"
#include "graphics/sprite/TxtSprite.h"

namespace varno::test {
namespace {

using SpriteDraw = TSpriteTest;

// A 1 × 1 fill whose colour names the sprite.
std::unique_ptr<TfSprite> Marker(std::int32_t depth, TColor name) {
    // A rectangle from (0,0) to (1,1) at the given depth, recorded as "fill (0,0,1,1) #name", so
    // its colour tells which sprite was drawn.
    return std::make_unique<TRectSprite>(nullptr, TPoint{0, 0}, TPoint{1, 1}, depth, name);
}

TEST_F(SpriteDraw, LargerDepthsGoFirstAndEqualDepthsKeepTheirOrder) {
    struct {
        std::vector<std::pair<std::int32_t, TColor>> made;  // depth, name, in creation order
        std::vector<TColor> drawn;
    } cases[] = {
        {{{5, 1}, {0, 2}}, {1, 2}},  // depth 0 is drawn last, on top
        {{{0, 1}, {5, 2}}, {2, 1}},
        {{{3, 1}, {3, 2}, {3, 3}}, {1, 2, 3}},
        {{{1, 1}, {7, 2}, {1, 3}, {-2, 4}, {7, 5}}, {2, 5, 1, 3, 4}},
        {{{INT_MIN, 1}, {INT_MAX, 2}, {0, 3}}, {2, 3, 1}},  // no overflow in the comparison
    };
    // Tracing the fourth case: depths 1, 7, 1, −2, 7 for names 1 to 5 draw as the two 7s (2, 5),
    // then the two 1s (1, 3), then −2 (4), which is descending depth and stable among equals. The
    // INT_MIN/INT_MAX case fails if depths are compared by subtraction.
    for (const auto& c : cases) {
        // The sprite list is shared, so each case starts from an empty one.
        ScreenSprites().clear();
        for (const auto& [depth, name] : c.made) ScreenSprites().append(Marker(depth, name));
        std::string expected;
        for (TColor name : c.drawn) expected += "fill (0,0,1,1) " + ColorText(name) + "\n";
        EXPECT_EQ(drawn(), expected);
    }
}

TEST_F(SpriteDraw, PatternsAreCentredOnThePositionWithTheirKey) {
    // Pattern 0 is 32 × 16 and pattern 1 is 5 × 3, both on an image with key 7.
    addImage("tiles", 64, 32, {{0, 0, 32, 16}, {32, 0, 37, 3}}, 7);
    struct {
        std::int32_t x, y, pattern;
        bool flip;
        const char* drawn;
    } cases[] = {
        {100, 50, 0, false, "blit tiles/key=7 (0,0,32,16) at 84,42\n"},
        {0, 0, 1, false, "blit tiles/key=7 (32,0,37,3) at -2,-1\n"},  // halves of 5 and 3 are 2 and 1
        {-3, -3, 1, true, "blit tiles/key=7 (32,0,37,3) at -5,-4 mirror\n"},
        {10, 10, 2, false, ""},  // no such pattern
        {10, 10, -1, false, ""},
    };
    // A pattern is placed at its position minus half its size, by integer division: 100 − 16 and
    // 50 − 8 give 84,42. Mirroring leaves the place unchanged, and an index outside 0 to 1 draws
    // nothing.
    for (const auto& c : cases) {
        ScreenSprites().clear();
        ScreenSprites().append(std::make_unique<TGrpSprite>(nullptr, TPoint{c.x, c.y}, 0, c.pattern, c.flip));
        EXPECT_EQ(drawn(), c.drawn) << c.pattern;
    }
}

TEST_F(SpriteDraw, ScaledPatternsRoundTheirSizeAndMirrorByANegativeWidth) {
    addImage("ship", 32, 16, {{0, 0, 32, 16}});
    struct {
        bool flip;
        double scaleX, scaleY;
        std::int32_t alpha, angle;
        const char* drawn;
    } cases[] = {
        {false, 1.0, 1.0, 255, 0, "rotated ship/key=5 (0,0,32,16) centre 10,20 size 32x16 angle 0 alpha 255\n"},
        // -32 + 0.5 truncates toward zero to -31.
        {true, 1.0, 1.0, 255, 0, "rotated ship/key=5 (0,0,32,16) centre 10,20 size -31x16 angle 0 alpha 255\n"},
        {false, 0.5, 1.5, 128, 90, "rotated ship/key=5 (0,0,32,16) centre 10,20 size 16x24 angle 64 alpha 128\n"},
        {true, 0.3, 0.3, 300, -90, "rotated ship/key=5 (0,0,32,16) centre 10,20 size -9x5 angle 192 alpha 300\n"},
        {false, 1.0, 1.0, 0, 0, ""},  // an opacity of 0 or below draws nothing
        {false, 1.0, 1.0, -4, 0, ""},
    };
    // Each size is the pattern's size times the scale, plus 0.5, truncated, with the width negated
    // first when flipped: 32 × 0.3 = 9.6 gives −9.6 + 0.5 = −9.1, so −9, and 16 × 0.3 + 0.5 = 5.3
    // gives 5. An opacity above 255 is passed on as is.
    for (const auto& c : cases) {
        ScreenSprites().clear();
        ScreenSprites().append(std::make_unique<TDxGrpSprite>(nullptr, TPoint{10, 20}, 0, 0, c.flip,
                                                              TDxLook{c.scaleX, c.scaleY, c.alpha, c.angle}));
        EXPECT_EQ(drawn(), c.drawn) << c.scaleX << " " << c.alpha;
    }
}

TEST(SpriteAngle, DegreesBecome256thsOfATurn) {
    struct {
        std::int32_t degrees, turn;
    } cases[] = {
        {0, 0},    {1, 0},      {2, 1},       {90, 64},         {180, 128},     {359, 255},
        {360, 0},  {450, 64},   {-90, 192},   {-360, 0},        {-1, 255},      {-720, 0},
        {INT_MAX, 90},   // 2147483647 mod 360 = 127
        {INT_MIN, 164},  // 2147483648 mod 360 = 128, so 360 - 128 = 232
    };
    // Degrees are brought into 0 to 359 modulo 360 and scaled by 256 / 360, truncating: 1 gives 0,
    // 2 gives 1, 359 gives 255, and −90 becomes 270 and so 192.
    for (const auto& c : cases) EXPECT_EQ(Angle256(c.degrees), c.turn) << c.degrees;
}

TEST_F(SpriteDraw, TextsSetTheCanvasFontAndAnEmptyNameKeepsTheLastOne) {
    const TFontFace gothic{"Gothic", true, false, true};
    ScreenSprites().append(std::make_unique<TTxtSprite>(nullptr, TPoint{1, 2}, 2, TFontFace{}, 0x0000FF, 10, "a"));
    ScreenSprites().append(std::make_unique<TTxtSprite>(nullptr, TPoint{3, 4}, 1, gothic, 0x00FF00, 20, "b"));
    ScreenSprites().append(std::make_unique<TTxtSprite>(nullptr, TPoint{5, 6}, 0, TFontFace{}, 0xFF0000, 12, "c"));
    // The first empty name has nothing before it and records font=""; the third keeps Gothic but
    // not its bold and underline, which come from the face that sprite is given.
    EXPECT_EQ(drawn(),
              "text 1,2 \"a\" font=\"\" 10pt #0000ff\n"
              "text 3,4 \"b\" font=\"Gothic\" bold underline 20pt #00ff00\n"
              "text 5,6 \"c\" font=\"Gothic\" 12pt #ff0000\n");
}

TEST_F(SpriteDraw, ShapesUseTheirCornersAsGiven) {
    std::vector<TPoint> points{{1, 1}, {9, 1}, {5, 8}};
    // Depths 3 to 0 fix the order. The rectangle's corners reach the canvas unswapped, and the
    // empty polygon at depth 0 records no line at all.
    ScreenSprites().append(std::make_unique<TLineSprite>(nullptr, TPoint{0, 0}, TPoint{10, 5}, 3, 0x123456));
    ScreenSprites().append(std::make_unique<TRectSprite>(nullptr, TPoint{10, 10}, TPoint{0, 0}, 2, 0xFFFFFF));
    ScreenSprites().append(std::make_unique<TPolygonSprite>(nullptr, TPoint{0, 0}, 1, points, 0x000001));
    ScreenSprites().append(std::make_unique<TPolygonSprite>(nullptr, TPoint{0, 0}, 0, std::vector<TPoint>{}, 1));
    EXPECT_EQ(drawn(),
              "line 0,0 to 10,5 #123456\n"
              "fill (10,10,0,0) #ffffff\n"  // not normalised: the canvas fills nothing
              "polygon 1,1 9,1 5,8 #000001\n");
}

TEST_F(SpriteDraw, MapViewsWrapAroundTheSurfaceInUpToFourPieces) {
    TFakeImage map("map", 100, 80);
    struct {
        std::int32_t scrollX, scrollY, alpha;
        const char* drawn;
    } cases[] = {
        {0, 0, 255, "blit map (0,0,40,30) at 7,9\n"},
        {60, 50, 255, "blit map (60,50,100,80) at 7,9\n"},  // exactly up to both edges
        {70, 0, 255,
         "blit map (70,0,100,30) at 7,9\n"
         "blit map (0,0,10,30) at 37,9\n"},
        {0, 60, 255,
         "blit map (0,60,40,80) at 7,9\n"
         "blit map (0,0,40,10) at 7,29\n"},
        {70, 60, 128,
         "alpha map (70,60,100,80) at 7,9 alpha 128\n"
         "alpha map (70,0,100,10) at 7,29 alpha 128\n"
         "alpha map (0,60,10,80) at 37,9 alpha 128\n"
         "alpha map (0,0,10,10) at 37,29 alpha 128\n"},
        {70, 60, 0, ""},
    };
    // A 40 × 30 view starting at the scroll point is cut where it passes the 100 × 80 surface's
    // edge and wraps to 0. At scroll 70 the first piece is 70 to 100, 30 wide, drawn at 7, and the
    // rest, 0 to 10, is drawn at 7 + 30 = 37. Opacity below 255 switches to alpha blits, and 0
    // draws nothing.
    for (const auto& c : cases) {
        ScreenSprites().clear();
        TMapView view{&map, 100, 80, c.scrollX, c.scrollY, 40, 30, c.alpha};
        ScreenSprites().append(std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, view));
        EXPECT_EQ(drawn(), c.drawn) << c.scrollX << "," << c.scrollY;
    }
}

TEST_F(SpriteDraw, RotatedMapsTurnTheWholeSurface) {
    TFakeImage map("map", 100, 80);
    TMapView view{&map, 100, 80, 30, 20, 50, 40, 255, 90, true};
    // A turned view draws the whole surface, not the scrolled window, scaled to the 50 × 40 view
    // and centred on the position; 90 degrees becomes 64.
    ScreenSprites().append(std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, view));
    // Here an opacity of 1000 is recorded as 255, whereas pattern sprites pass 300 through
    // unchanged; −180 degrees becomes 128.
    view.alpha = 1000;
    view.angle = -180;
    ScreenSprites().append(std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, view));
    view.alpha = 20;
    ScreenSprites().append(std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, view));
    EXPECT_EQ(drawn(),
              "rotated map (0,0,100,80) centre 7,9 size 50x40 angle 64 alpha 255\n"
              "rotated map (0,0,100,80) centre 7,9 size 50x40 angle 128 alpha 255\n"
              "rotated map (0,0,100,80) centre 7,9 size 50x40 angle 128 alpha 20\n");
}

// A pattern's bounds run from its position minus half its size across its full size: 33 wide gives
// 100 − 16 = 84 to 117. The scaled pattern is 49 × 8, giving 76 to 125 and 46 to 54. A missing
// pattern gives a 1 × 1 box at the position. Text uses the canvas extent: "abc" at 24 pt is 3 × 6
// × 24 / 12 = 36 wide and 24 high.
TEST_F(SpriteDraw, BoundsOfEveryKind) {
    addImage("tiles", 64, 32, {{0, 0, 33, 16}});
    TFakeImage map("map", 100, 80);
    TRecordingCanvas canvas;
    struct {
        std::unique_ptr<TfSprite> sprite;
        TRect bounds;
    } cases[] = {
        {std::make_unique<TfSprite>(nullptr, TPoint{5, 5}, 0), {0, 0, 0, 0}},
        {std::make_unique<TGrpSprite>(nullptr, TPoint{100, 50}, 0, 0, true), {84, 42, 117, 58}},
        {std::make_unique<TGrpSprite>(nullptr, TPoint{100, 50}, 0, 9, false), {100, 50, 101, 51}},
        // No rounding and no mirroring: trunc(33 * 1.5) = 49, trunc(16 * 0.5) = 8.
        {std::make_unique<TDxGrpSprite>(nullptr, TPoint{100, 50}, 0, 0, true, TDxLook{1.5, 0.5, 255, 45}),
         {76, 46, 125, 54}},
        {std::make_unique<TDxGrpSprite>(nullptr, TPoint{100, 50}, 0, 9, false, TDxLook{}), {100, 50, 101, 51}},
        {std::make_unique<TTxtSprite>(nullptr, TPoint{10, 20}, 0, TFontFace{}, 0, 24, "abc"), {10, 20, 46, 44}},
        {std::make_unique<TLineSprite>(nullptr, TPoint{10, 2}, TPoint{3, 8}, 0, 0), {3, 2, 10, 8}},
        {std::make_unique<TRectSprite>(nullptr, TPoint{10, 8}, TPoint{3, 2}, 0, 0), {3, 2, 10, 8}},
        {std::make_unique<TPolygonSprite>(nullptr, TPoint{50, 60}, 0, std::vector<TPoint>{{0, 0}, {500, 500}}, 0),
         {40, 50, 60, 70}},
        {std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, TMapView{&map, 100, 80, 3, 4, 41, 31}),
         {7, 9, 48, 40}},
        {std::make_unique<TMapSprite>(nullptr, TPoint{7, 9}, 0, TMapView{&map, 100, 80, 3, 4, 41, 31, 255, 0, true}),
         {-13, -6, 27, 24}},
    };
    // A turned map takes half its size on each side, dropping the odd pixel: 41 / 2 = 20 gives −13
    // to 27 around x 7, while the plain map runs from 7 to 7 + 41. Line and rectangle corners are
    // ordered, and this two-point polygon gets a box of 10 pixels around its position rather than
    // its points' span.
    for (const auto& c : cases) EXPECT_EQ(Text(c.sprite->GetBounds(canvas)), Text(c.bounds));
}

}  // namespace
}  // namespace varno::test
