// The sprite natives as scripts call them: arguments, defaults, the draw flag and the shared drawing state.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "base/MessageBox.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/MapSprite.h"
#include "graphics/sprite/ShapeSprites.h"
#include "graphics/sprite/TxtSprite.h"

namespace varno::test {
namespace {

using SpriteNatives = TSpriteTest;

// One native call: the name is looked up by the fixture's native() in either class, and the
// arguments are pushed below the receiver slot with the first argument nearest it.
struct TNativeCase {
    const char* name;
    std::vector<TValue> args;
};

// Every native that makes sprites, called with enough arguments to make one.
std::vector<TNativeCase> SpriteMakers(const TValue& text) {
    // Every argument is this 1, except the fourth of native_set, the third of _n_drawDxSprite and
    // the polygon count of 3, so each maker gets just enough to build its sprite.
    const TValue i = TValue::Int(1);
    return {
        {"native_set", {i, i, i, TValue::Int(0)}},
        {"native_setText", {i, i, text, i, i, i}},
        {"native_drawLine", {i, i, i, i}},
        {"native_fillRect", {i, i, i, i}},
        {"_n_fillPolygon", {i, i, TValue::Int(3)}},
        {"_n_drawMapSprite", {i, i, i, i}},
        {"_n_drawDxSprite", {i, i, TValue::Int(0), i, i, i, i, i}},
    };
}

// Each maker runs twice on fresh objects: with the draw flag down the list must stay empty, and
// with it up exactly one sprite appears. Clearing the list first makes the size check count only
// this maker's sprite.
TEST_F(SpriteNatives, MakersAppendOneSpriteOnlyWhileTheDrawFlagIsUp) {
    addImage("tiles", 32, 32, {{0, 0, 8, 8}});
    TFakeImage map("map", 64, 64);
    // _n_drawMapSprite makes nothing without a map surface. This pointer refers to a local, but
    // TearDown resets the draw state, so it does not outlive the test.
    DrawState().mapSurface = &map;
    // Capturing messages shows that none of the full calls shows one.
    TMessageCapture messages;
    for (const TNativeCase& c : SpriteMakers(text("A"))) {
        ScreenSprites().clear();
        Kernel().setDrawFlag(false);
        call(c.name, object(), c.args);
        EXPECT_TRUE(ScreenSprites().empty()) << c.name;
        Kernel().setDrawFlag(true);
        call(c.name, object(), c.args);
        EXPECT_EQ(ScreenSprites().size(), 1u) << c.name;
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(SpriteNatives, TooFewArgumentsDoNothing) {
    TFakeImage map("map", 64, 64);
    DrawState().mapSurface = &map;
    TRecordingCanvas chips;
    DrawState().chipTarget = &chips;
    addImage("tiles", 32, 32, {{0, 0, 8, 8}});
    // A copy of the shared state taken after setup, so the later checks can show that the short
    // calls left font, adjust and polygon as they were.
    const TDrawState before = DrawState();
    TMessageCapture messages;
    // Taken by value because its arguments are cut down below.
    for (TNativeCase c : SpriteMakers(text("A"))) {
        // native_setText needs 3; the others as many as their sprite's required arguments.
        const std::size_t needed = std::string(c.name) == "native_setText" ? 3 : c.args.size();
        // One argument short: native_drawLine's 4 become 3, and native_setText's 6 become 2
        // because it needs only 3.
        c.args.resize(needed - 1);
        call(c.name, object(), c.args);
        EXPECT_TRUE(ScreenSprites().empty()) << c.name;
    }
    const TValue self = object();
    // Natives that make no sprite, each one argument short (for example setAdjust with 1,
    // _n_drawChip with 2). Short of arguments, they leave the receiver in the result slot instead
    // of a number.
    for (const TNativeCase& c : std::vector<TNativeCase>{{"_n_setFont", {}},
                                                         {"_n_setPolygon", {I(0), I(5)}},
                                                         {"setAdjust", {I(5)}},
                                                         {"native_getPWidth", {}},
                                                         {"native_getPHeight", {}},
                                                         {"native_textExtent", {I(0), text("A")}},
                                                         {"_n_drawChip", {I(0), I(0)}}}) {
        const TValue result = call(c.name, self, c.args);
        EXPECT_EQ(result.tag, tvObject) << c.name << " returns its receiver";
    }
    EXPECT_EQ(DrawState().font, before.font);
    EXPECT_EQ(DrawState().adjust, before.adjust);
    EXPECT_EQ(DrawState().polygon, before.polygon);
    // The short _n_drawChip call must not have drawn into the chip target.
    EXPECT_TRUE(chips.lines().empty());
    // Only native_setText speaks up: with 2 arguments it is short of a size and of a text.
    EXPECT_EQ(messages.text(), "SetText...2\n");
}

// Only values that convert to 1 mirror: 1.5 truncates to 1 and an object converts to 1, while 2,
// -1, 0.9 and null do not.
TEST_F(SpriteNatives, FlipIsOnOnlyForValuesThatConvertToOne) {
    addImage("tiles", 32, 32, {{0, 0, 8, 8}});
    struct {
        TValue flip;
        bool mirrored;
    } cases[] = {
        {I(1), true},  {F(1.5f), true},  {F(1.0f), true}, {object(), true},  // an object converts to 1
        {I(0), false}, {I(2), false},    {I(-1), false},  {F(0.9f), false}, {TValue::Null(), false},
    };
    for (const auto& c : cases) {
        ScreenSprites().clear();
        // Both natives take flip as an argument: the fifth for native_set, the fourth for
        // _n_drawDxSprite. Their sprites are checked at indices 0 and 1.
        call("native_set", {I(0), I(10), I(10), I(0), c.flip});
        call("_n_drawDxSprite", {I(10), I(10), I(0), c.flip, I(0), I(0), I(255), F(1.0f)});
        ASSERT_EQ(ScreenSprites().size(), 2u);
        EXPECT_EQ(static_cast<TGrpSprite&>(ScreenSprites().at(0)).flip(), c.mirrored) << ToText(c.flip);
        EXPECT_EQ(static_cast<TGrpSprite&>(ScreenSprites().at(1)).flip(), c.mirrored) << ToText(c.flip);
    }
    ScreenSprites().clear();
    // With flip left out there is no mirror. The 8 × 8 pattern is centred on (10, 10), so it is
    // drawn at 10 - 4 = 6.
    call("native_set", {I(0), I(10), I(10), I(0)});  // no flip given
    EXPECT_EQ(drawn(), "blit tiles/key=5 (0,0,8,8) at 6,6\n");
    ScreenSprites().clear();
    call("native_set", {I(0), I(10), I(10), I(0), F(1.5f)});
    EXPECT_EQ(drawn(), "blit tiles/key=5 (0,0,8,8) at 6,6 mirror\n");
}

// The adjust offset is read when a sprite is made and subtracted from its position. With (100,
// 50), native_set at (100, 50) is centred on (0, 0), so its 16 × 8 pattern is drawn at (-8, -4).
// With (-7, 3.9) the 3.9 truncates to 3, so a sprite at (0, 0) lands at (7, -3).
TEST_F(SpriteNatives, TheAdjustOffsetIsTakenOffWhenASpriteIsMade) {
    addImage("tiles", 32, 32, {{0, 0, 16, 8}});
    call("setAdjust", {I(100), I(50)});
    call("native_set", {I(0), I(100), I(50), I(0)});
    call("setAdjust", {I(-7), F(3.9f)});  // sprites made before keep their place
    call("native_drawLine", {I(0), I(0), I(10), I(10), I(0x0000FF), I(-1)});
    call("native_fillRect", {I(0), I(0), I(10), I(10)});
    // Sets table point 0 to (1, 2), so the one-point polygon at (0, 0) comes out at (0 + 1 + 7, 0
    // + 2 - 3) = (8, -1).
    call("_n_setPolygon", {I(0), I(1), I(2)});
    call("_n_fillPolygon", {I(0), I(0), I(1)});
    // The line was made second, at depth -1, yet the expected output lists it last, after the
    // sprites at depth 0.
    call("_n_drawDxSprite", {I(0), I(0), I(0), I(0), I(0), I(0), I(255), F(1.0f)});
    call("native_setText", {I(0), I(0), text("A"), I(0), I(12)});
    EXPECT_EQ(drawn(),
              "blit tiles/key=5 (0,0,16,8) at -8,-4\n"  // centred on screen point (0, 0)
              "fill (7,-3,17,7) #ffffff\n"
              "polygon 8,-1 #ffffff\n"
              "rotated tiles/key=5 (0,0,16,8) centre 7,-3 size 16x8 angle 0 alpha 255\n"
              "text 7,-3 \"A\" font=\"\" 12pt #000000\n"
              "line 7,-3 to 17,7 #0000ff\n");
    // The map sprite and chips ignore the offset.
    TFakeImage map("map", 64, 64);
    // The map sprite is made while the (-7, 3) offset is still set, yet it keeps x and y at 0.
    DrawState().mapSurface = &map;
    ScreenSprites().clear();
    call("_n_drawMapSprite", {I(0), I(0), I(64), I(64)});
    EXPECT_EQ(ScreenSprites().at(0).x(), 0);
    EXPECT_EQ(ScreenSprites().at(0).y(), 0);
}

// Table indices 0 to 99 are written and 100 and -1 are dropped. A fill count is clamped to 99,
// truncated (3.7 gives 3), and 0 or a negative count gives no points.
TEST_F(SpriteNatives, PolygonsTakeAtMost99PointsOfTheTable) {
    for (std::int32_t i = 0; i < 100; ++i) call("_n_setPolygon", {I(i), I(i), I(-i)});
    call("_n_setPolygon", {I(100), I(7), I(7)});  // ignored
    call("_n_setPolygon", {I(-1), I(7), I(7)});   // ignored
    EXPECT_EQ(DrawState().polygon[99], (TPoint{99, -99}));
    EXPECT_EQ(DrawState().polygon[0], (TPoint{0, 0}));
    struct {
        TValue count;
        std::size_t points;
    } cases[] = {{I(150), 99}, {I(100), 99}, {I(99), 99}, {F(3.7f), 3}, {I(0), 0}, {I(-5), 0}};
    for (const auto& c : cases) {
        ScreenSprites().clear();
        // The arguments are x, y, count, colour and depth. Each point i of the table, (i, -i), is
        // moved by (1000, 2000), so the last point is (1000 + last, 2000 - last).
        call("_n_fillPolygon", {I(1000), I(2000), c.count, I(0x00FF00), I(4)});
        ASSERT_EQ(ScreenSprites().size(), 1u);
        const auto& polygon = static_cast<TPolygonSprite&>(ScreenSprites().at(0));
        ASSERT_EQ(polygon.points().size(), c.points) << ToText(c.count);
        if (c.points > 0) {
            const auto last = static_cast<std::int32_t>(c.points) - 1;
            EXPECT_EQ(polygon.points().back(), (TPoint{1000 + last, 2000 - last}));
        }
        EXPECT_EQ(polygon.depth(), 4);
    }
    ScreenSprites().clear();
    // An empty polygon is still added to the list, but it draws nothing.
    call("_n_fillPolygon", {I(0), I(0), I(0)});
    EXPECT_EQ(drawn(), "");  // no points, nothing drawn
}

// With 3 arguments native_setText shows the argument count, yet it still makes a sprite that is
// white at 12 points.
TEST_F(SpriteNatives, SetTextWithoutASizeShowsTheArgumentCount) {
    TMessageCapture messages;
    call("native_setText", {I(10), I(10), text("A")});
    EXPECT_EQ(messages.text(), "SetText...3\n");
    EXPECT_EQ(drawn(), "text 10,10 \"A\" font=\"\" 12pt #ffffff\n");  // white at 12 points

    const struct {
        std::vector<TValue> args;
        const char* message;
        std::size_t sprites;
    } cases[] = {
        {{}, "SetText...0\n", 0},
        {{I(1), I(2)}, "SetText...2\n", 0},
        {{I(1), I(2), text("B"), I(0x0000FF)}, "SetText...4\n", 1},
        {{I(1), I(2), text("B"), I(0x0000FF), I(20)}, "", 1},
        {{I(1), I(2), text("B"), I(0x0000FF), I(20), I(3)}, "", 1},
    };
    for (const auto& c : cases) {
        TMessageCapture one;
        ScreenSprites().clear();
        call("native_setText", object(), c.args);
        EXPECT_EQ(one.text(), c.message) << c.args.size();
        EXPECT_EQ(ScreenSprites().size(), c.sprites) << c.args.size();
    }
    // No message while the frame is not drawn.
    TMessageCapture none;
    // With the draw flag down, the message is not shown either.
    Kernel().setDrawFlag(false);
    call("native_setText", {I(10), I(10), text("A")});
    EXPECT_EQ(none.count(), 0);
}

// Defaults apply only to arguments that are left out. The nulls given to native_fillRect convert
// to 0, so its colour is 0, not the line's white default.
TEST_F(SpriteNatives, OptionalArgumentsTakeTheirDefaultsOnlyWhenLeftOut) {
    call("native_drawLine", {I(0), I(0), I(5), I(5)});
    call("native_fillRect", {I(0), I(0), I(5), I(5), TValue::Null(), TValue::Null()});  // null converts to 0
    call("native_set", {I(0), I(0), I(0), I(0), I(0)});
    call("_n_fillPolygon", {I(0), I(0), I(0)});
    const auto& line = static_cast<TLineSprite&>(ScreenSprites().at(0));
    const auto& rect = static_cast<TRectSprite&>(ScreenSprites().at(1));
    EXPECT_EQ(line.color(), 0xFFFFFFu);
    EXPECT_EQ(line.depth(), 0);
    EXPECT_EQ(rect.color(), 0u);
    EXPECT_EQ(rect.depth(), 0);
    EXPECT_EQ(ScreenSprites().at(2).depth(), 0);
    EXPECT_EQ(static_cast<TPolygonSprite&>(ScreenSprites().at(3)).color(), 0xFFFFFFu);

    TFakeImage map("map", 64, 64);
    DrawState().mapSurface = &map;
    // A map sprite defaults to depth 10, has no owner and ignores the adjust offset. Its view size
    // copies the map size given, here 30 × 20.
    call("_n_drawMapSprite", {I(3), I(4), I(30), I(20)});
    call("_n_drawMapSprite", {I(3), I(4), I(30), I(20), I(-2)});
    const auto& view = static_cast<TMapSprite&>(ScreenSprites().at(4)).view();
    EXPECT_EQ(ScreenSprites().at(4).depth(), 10);
    EXPECT_EQ(ScreenSprites().at(5).depth(), -2);
    EXPECT_EQ(ScreenSprites().at(4).owner(), nullptr);  // a map sprite has no owner
    EXPECT_EQ(view.surface, &map);
    EXPECT_EQ((std::vector<std::int32_t>{view.scrollX, view.scrollY, view.mapWidth, view.mapHeight, view.viewWidth,
                                         view.viewHeight, view.alpha, view.angle}),
              (std::vector<std::int32_t>{3, 4, 30, 20, 30, 20, 255, 0}));
    EXPECT_FALSE(view.rotated);
}

// One scale multiplies both sides of the pattern (32 × 16 at 2.0 gives 64 × 32), and a string
// scale converts to 0.0, giving 0 × 0. Alpha 0 or a missing pattern still adds a sprite, but
// nothing is drawn.
TEST_F(SpriteNatives, DxSpritesScaleBothWaysByOneScaleAndVanishAtAlphaZero) {
    addImage("ship", 32, 16, {{0, 0, 32, 16}});
    struct {
        std::vector<TValue> args;
        const char* drawn;
    } cases[] = {
        {{I(50), I(60), I(0), I(0), I(0), I(90), I(200), F(2.0f)},
         "rotated ship/key=5 (0,0,32,16) centre 50,60 size 64x32 angle 64 alpha 200\n"},
        {{I(50), I(60), I(0), I(1), I(0), I(0), I(255), I(2), F(0.5f)},  // an integer scale is a real
         "rotated ship/key=5 (0,0,32,16) centre 50,60 size -63x8 angle 0 alpha 255\n"},
        {{I(50), I(60), I(0), I(0), I(0), I(0), I(255), text("2")},  // not a number: 0.0
         "rotated ship/key=5 (0,0,32,16) centre 50,60 size 0x0 angle 0 alpha 255\n"},
        {{I(50), I(60), I(0), I(0), I(0), I(0), I(0), F(1.0f)}, ""},
        {{I(50), I(60), I(1), I(0), I(0), I(0), I(255), F(1.0f)}, ""},  // no such pattern
    };
    for (const auto& c : cases) {
        ScreenSprites().clear();
        call("_n_drawDxSprite", c.args);
        // The sprite is kept in the list even in the cases that draw nothing.
        ASSERT_EQ(ScreenSprites().size(), 1u);
        EXPECT_EQ(drawn(), c.drawn);
    }
}

// _n_setFont reads its three flags so that 0.5 counts as on, unlike flip above. Each text sprite
// copies the current face when it is made, so the later "7" face leaves the first sprite as it
// was.
TEST_F(SpriteNatives, FontsAreCopiedIntoTextsWhenTheyAreMade) {
    call("_n_setFont", {text("Gothic"), I(1), I(0), F(0.5f)});
    EXPECT_EQ(DrawState().font, (TFontFace{"Gothic", true, false, true}));
    call("native_setText", {I(0), I(0), text("A"), I(0xFFFFFF), I(12)});
    call("_n_setFont", {I(7)});  // the string conversion of the name; flags left out are off
    EXPECT_EQ(DrawState().font, (TFontFace{"7", false, false, false}));
    call("native_setText", {I(0), I(0), text("B"), I(0xFFFFFF), I(12)});
    EXPECT_EQ(static_cast<TTxtSprite&>(ScreenSprites().at(0)).face(), (TFontFace{"Gothic", true, false, true}));
    EXPECT_EQ(static_cast<TTxtSprite&>(ScreenSprites().at(1)).face(), (TFontFace{"7", false, false, false}));
}

// Without a screen canvas the answer is 0. With one, a selector of 0 (or 0.5) gives the width,
// half the size per byte (4 bytes at 24 points give 48), while 1 or a string gives the size
// itself.
TEST_F(SpriteNatives, TextExtentMeasuresOnTheScreenCanvas) {
    EXPECT_EQ(ToInt(call("native_textExtent", {I(0), text("abcd"), I(12)})), 0);  // no screen canvas yet
    TRecordingCanvas screen;
    DrawState().screenCanvas = &screen;
    struct {
        TValue which;
        std::int32_t size;
        std::int32_t result;
    } cases[] = {{I(0), 12, 24}, {I(0), 24, 48}, {I(1), 24, 24}, {F(0.5f), 24, 48}, {text("x"), 30, 30}};
    for (const auto& c : cases) {
        const TValue result = call("native_textExtent", {c.which, text("abcd"), I(c.size)});
        // The result is a number even in these cases, not the receiver.
        EXPECT_EQ(result.tag, tvInt);
        EXPECT_EQ(ToInt(result), c.result) << ToText(c.which) << " " << c.size;
    }
}

// Patterns are numbered across images in the order they were added: 0 and 1 are from tiles, 2 is
// from more. Pattern 1, (32, 0, 37, 3), is 5 × 3, 2.9 truncates to 2, and out-of-range numbers
// give 0 × 0.
TEST_F(SpriteNatives, PatternSizesAndTheNativesThatAnswerAtOnce) {
    addImage("tiles", 64, 32, {{0, 0, 32, 16}, {32, 0, 37, 3}});
    addImage("more", 8, 8, {{0, 0, 8, 6}});
    struct {
        TValue pattern;
        std::int32_t width, height;
    } cases[] = {{I(0), 32, 16}, {I(1), 5, 3}, {I(2), 8, 6}, {F(2.9f), 8, 6}, {I(3), 0, 0}, {I(-1), 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToInt(call("native_getPWidth", {c.pattern})), c.width) << ToText(c.pattern);
        EXPECT_EQ(ToInt(call("native_getPHeight", {c.pattern})), c.height) << ToText(c.pattern);
    }
    Kernel().setDrawFlag(false);
    // native_init answers 1 even with the draw flag down.
    const TValue init = call("native_init", {});
    EXPECT_EQ(init.tag, tvInt);
    EXPECT_EQ(init.asInt(), 1);
    const TValue self = object();
    for (const char* name : {"native_free", "pset", "setMapPat"}) {
        Kernel().setDrawFlag(true);
        // These three natives leave the receiver as the result and add no sprite, even with the
        // draw flag up.
        const TValue result = call(name, self, {I(1), I(2), I(3)});
        EXPECT_EQ(result.payload, self.payload) << name;
        EXPECT_TRUE(ScreenSprites().empty()) << name;
    }
}

// A chip is drawn at once into the chip target, even with the draw flag down. It is placed by its
// top-left corner, ignores the adjust offset and adds nothing to the list. Key 9 is the colour key
// given to addImage.
TEST_F(SpriteNatives, ChipsAreDrawnAtOnceIntoTheChipTarget) {
    addImage("tiles", 64, 32, {{0, 0, 32, 16}}, 9);
    // With no chip target set, nothing is drawn, and the chips canvas below stays free of this
    // call.
    call("_n_drawChip", {I(5), I(6), I(0)});  // no chip target: nothing
    TRecordingCanvas chips;
    DrawState().chipTarget = &chips;
    call("setAdjust", {I(100), I(100)});
    Kernel().setDrawFlag(false);
    call("_n_drawChip", {I(5), I(6), I(0)});
    call("_n_drawChip", {I(5), I(6), I(1)});  // no such pattern
    EXPECT_EQ(chips.joined(), "blit tiles/key=9 (0,0,32,16) at 5,6\n");  // top-left corner, no offset
    EXPECT_TRUE(ScreenSprites().empty());
}

// With no map surface in the draw state, no map sprite is made, even though the draw flag is up.
TEST_F(SpriteNatives, MapSpritesNeedAMapSurface) {
    call("_n_drawMapSprite", {I(0), I(0), I(10), I(10)});
    EXPECT_TRUE(ScreenSprites().empty());
}

}  // namespace
}  // namespace varno::test
