// Hit testing the sprite list, and the owners' counts that keep clicked objects alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/ShapeSprites.h"
#include "graphics/sprite/TxtSprite.h"
#include "support/kernel/KernelMain.h"

namespace varno::test {
namespace {

using SpriteHit = TSpriteTest;

TRect Mouse(std::int32_t x, std::int32_t y) { return {x, y, x + 1, y + 1}; }

TEST(SpriteOverlap, CentresCloserThanTheHalfExtents) {
    struct {
        TRect a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, Mouse(5, 5), true},    // centre (5, 5), halves 5
        {{0, 0, 10, 10}, Mouse(1, 9), true},
        {{0, 0, 10, 10}, Mouse(0, 5), false},   // |0 - 5| is not below 5
        {{0, 0, 10, 10}, Mouse(10, 5), false},
        {{0, 0, 11, 11}, Mouse(10, 10), false},  // halves of 11 are 5: centre 5, reach 4 .. 9
        {{0, 0, 11, 11}, Mouse(9, 9), true},
        {{0, 0, 1, 40}, Mouse(0, 20), false},   // 1 pixel wide: never hit by a point
        {{0, 0, 40, 1}, Mouse(20, 0), false},
        {{0, 0, 10, 10}, {8, 8, 20, 20}, true},  // two areas: centres 5 and 14, halves 5 and 6
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {{10, 10, 0, 0}, Mouse(5, 5), false},   // inverted: negative halves
        {{-2147483647 - 1, 0, 2147483647, 10}, Mouse(0, 5), true},  // no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << Text(c.a) << " " << Text(c.b);
    }
}

TEST_F(SpriteHit, OwnersInListOrderEachOnce) {
    addImage("tiles", 64, 32, {{0, 0, 32, 16}});
    const TValue a = object();
    const TValue b = object();
    const TValue c = object();
    TfObject* oa = AsObject(a);
    TfObject* ob = AsObject(b);
    TfObject* oc = AsObject(c);
    TSpriteList& list = ScreenSprites();
    list.append(std::make_unique<TGrpSprite>(ob, TPoint{50, 50}, 0, 0, false));
    list.append(std::make_unique<TRectSprite>(nullptr, TPoint{0, 0}, TPoint{100, 100}, 0, 0));  // no owner
    list.append(std::make_unique<TRectSprite>(oa, TPoint{40, 40}, TPoint{60, 60}, 0, 0));
    list.append(std::make_unique<TGrpSprite>(ob, TPoint{52, 52}, 0, 0, false));
    list.append(std::make_unique<TLineSprite>(oc, TPoint{50, 0}, TPoint{50, 100}, 0, 0));  // 1 pixel wide
    list.append(std::make_unique<TGrpSprite>(oc, TPoint{50, 50}, 0, 7, false));  // no pattern: 1 × 1
    list.append(std::make_unique<TRectSprite>(oa, TPoint{0, 0}, TPoint{200, 200}, 0, 0));
    TRecordingCanvas canvas;
    EXPECT_EQ(list.hitTest(canvas, Mouse(50, 50)), (std::vector<TfObject*>{ob, oa}));
    EXPECT_EQ(list.hitTest(canvas, Mouse(150, 150)), (std::vector<TfObject*>{oa}));
    EXPECT_EQ(list.hitTest(canvas, Mouse(500, 5)), (std::vector<TfObject*>{}));
}

TEST_F(SpriteHit, TextsAreMeasuredAtTheirSizeInTheCanvasFont) {
    const TValue owner = object();
    TRecordingCanvas canvas;
    DrawState().canvasFont(canvas).fontName = "Mincho";
    ScreenSprites().append(std::make_unique<TTxtSprite>(AsObject(owner), TPoint{100, 100}, 0,
                                                        TFontFace{"Gothic"}, 0, 24, "AB"));
    // 2 bytes at 24 points: 24 wide, 24 high, so the box is (100, 100) .. (124, 124).
    struct {
        std::int32_t x, y;
        bool hit;
    } cases[] = {{120, 110, true}, {101, 101, true}, {123, 123, true}, {100, 110, false}, {124, 110, false},
                 {110, 124, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenSprites().hitTest(canvas, Mouse(c.x, c.y)).size(), c.hit ? 1u : 0u) << c.x << "," << c.y;
    }
    // Measuring sets only the size: the name is the canvas's, not the sprite's.
    EXPECT_EQ(canvas.lines().front(), "extent \"AB\" font=\"Mincho\" 24pt");
}

TEST_F(SpriteHit, AnOwnerStaysAliveUntilTheListIsCleared) {
    TfObject* o = NewInstance(ownerClass());
    TValue held;
    SetObject(held, o);
    call("native_fillRect", held, {I(0), I(0), I(10), I(10)});
    call("native_drawLine", held, {I(0), I(0), I(10), I(10)});
    EXPECT_EQ(o->refCount, 3);  // the test's and the two sprites'

    // Nothing else holds the object now, yet its block is not reused while sprites do.
    SetNull(held);
    TfObject* other = NewInstance(ownerClass());
    EXPECT_NE(other, o);
    TRecordingCanvas canvas;
    EXPECT_EQ(ScreenSprites().hitTest(canvas, Mouse(5, 5)), std::vector<TfObject*>{o});

    ScreenSprites().clear();
    EXPECT_EQ(o->refCount, 0);
}

TEST_F(SpriteHit, AnOwnerWhoseClassWasResetIsNoOwner) {
    auto cls = std::make_unique<TRTTI>("Gone", "");
    cls->SetCompiled(true);
    TValue gone;
    SetObject(gone, NewInstance(*cls));
    ScreenSprites().append(std::make_unique<TRectSprite>(AsObject(gone), TPoint{0, 0}, TPoint{10, 10}, 0, 0));
    cls->Reset();  // frees the class's blocks, referenced or not
    TRecordingCanvas canvas;
    EXPECT_TRUE(ScreenSprites().hitTest(canvas, Mouse(5, 5)).empty());
    EXPECT_EQ(ScreenSprites().at(0).owner(), nullptr);
    ScreenSprites().clear();  // gives back no count to the freed block
}

// The list is cleared when the context's tree goes, before the objects and their classes
// do: the owners' counts are given back to live objects.
TEST(SpriteTeardown, TheListIsClearedBeforeTheTreeGoes) {
    EndRunKernel();
    {
        TKernel kernel;
        auto root = std::make_unique<TRTTI>("Owner", "");
        root->SetCompiled(true);
        TfObject* o = NewInstance(*root);
        kernel.setRoot(std::move(root));
        ScreenSprites().append(std::make_unique<TRectSprite>(o, TPoint{0, 0}, TPoint{10, 10}, 0, 0));
        ScreenSprites().append(std::make_unique<TRectSprite>(o, TPoint{0, 0}, TPoint{10, 10}, 0, 0));
        EXPECT_EQ(o->refCount, 2);
        kernel.shutdownTree();
        EXPECT_TRUE(ScreenSprites().empty());
        // A sprite made after the tree went is forgotten with the context.
        ScreenSprites().append(std::make_unique<TRectSprite>(nullptr, TPoint{0, 0}, TPoint{10, 10}, 0, 0));
    }
    StartRunKernel();
}

}  // namespace
}  // namespace varno::test
