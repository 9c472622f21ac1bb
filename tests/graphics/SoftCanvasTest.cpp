// The software canvas: exact pixel rules of shapes and blits, and golden pictures of each operation.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <utility>

#include "graphics/draw/ImageSurface.h"
#include "graphics/draw/SoftCanvas.h"
#include "support/graphics/GoldenImage.h"

namespace varno {
namespace {

// The full pixel value, alpha included, that an untouched canvas pixel is expected to hold; the
// other colours are plain TColors and go through Opaque before they are compared.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;

// Canvas pixels carry 0xFF in the top byte, so an expected colour is the TColor with that byte
// set.
std::uint32_t Opaque(TColor c) { return 0xFF000000u | c; }

// An 8 × 6 picture: a one-pixel magenta border (the key colour) around a left half red
// and a right half blue, so that mirroring and keying show.
TImage Sample() {
    TImage image;
    image.width = 8;
    image.height = 6;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const bool border = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
            // Pixels are pushed row by row in x order, so pixel (x, y) sits at index y * 8 + x;
            // inside the border, columns 1 to 3 are red and 4 to 6 blue.
            image.pixels.push_back(Opaque(border ? 0xFF00FF : (x < 4 ? kRed : kBlue)));
        }
    }
    return image;
}

struct TCanvasTest : ::testing::Test {
    TSoftCanvas canvas{32, 24, PlatformFonts()};
    std::uint32_t at(std::int32_t x, std::int32_t y) const { return canvas.pixels().at(x, y); }
};

// Right and bottom edges are exclusive: {2, 3, 5, 6} covers x 2 to 4 and y 3 to 5, so (5, 5) and
// (4, 6) stay black.
TEST_F(TCanvasTest, RectanglesAndLinesLeaveOutTheirLastColumnRowAndPoint) {
    canvas.fillRect({2, 3, 5, 6}, kRed);
    EXPECT_EQ(at(2, 3), Opaque(kRed));
    EXPECT_EQ(at(4, 5), Opaque(kRed));
    EXPECT_EQ(at(5, 5), kBlack);
    EXPECT_EQ(at(4, 6), kBlack);
    canvas.fillRect({20, 20, 10, 10}, kRed);  // corners not normalised: nothing
    EXPECT_EQ(at(15, 15), kBlack);

    // The end point is left out: x 10 to 13 are set and x 14 is not.
    canvas.drawLine({10, 1}, {14, 1}, kGreen);
    EXPECT_EQ(at(10, 1), Opaque(kGreen));
    EXPECT_EQ(at(13, 1), Opaque(kGreen));
    EXPECT_EQ(at(14, 1), kBlack);
    canvas.drawLine({7, 7}, {7, 7}, kGreen);  // no length: nothing
    EXPECT_EQ(at(7, 7), kBlack);
}

TEST_F(TCanvasTest, LinesOfAnyLengthCostOnlyWhatTheCanvasShows) {
    // Endpoints at the int limits must be cut to the 32 × 24 canvas before stepping, or walking
    // the whole length would break the 200 ms bound; the diagonal still passes (0, 0), and the
    // row-5 line reaches the last column, x 31.
    const auto start = std::chrono::steady_clock::now();
    canvas.drawLine({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, kWhite);
    canvas.drawLine({INT_MIN, 5}, {INT_MAX, 5}, kWhite);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200));
    EXPECT_EQ(at(0, 0), Opaque(kWhite));
    EXPECT_EQ(at(31, 5), Opaque(kWhite));
}

TEST_F(TCanvasTest, BlitsKeyMirrorAndClip) {
    TImageSurface image(Sample());
    image.setColorKey(0xFF00FF);
    canvas.blit(image, {0, 0, 8, 6}, 0, 0, false);
    EXPECT_EQ(at(0, 0), kBlack);  // the key colour is left out
    EXPECT_EQ(at(1, 1), Opaque(kRed));
    EXPECT_EQ(at(6, 1), Opaque(kBlue));
    // Mirrored at x 10, canvas column 10 + k shows image column 7 − k: column 11 shows 6 (blue)
    // and column 16 shows 1 (red).
    canvas.blit(image, {0, 0, 8, 6}, 10, 0, true);
    EXPECT_EQ(at(11, 1), Opaque(kBlue));
    EXPECT_EQ(at(16, 1), Opaque(kRed));
    // Half off the left edge, mirrored: what shows is the picture's left half, on the right.
    canvas.blit(image, {0, 0, 8, 6}, -4, 10, true);
    // Canvas x 0 is k = 4, image column 3; canvas x 2 is image column 1; both are red.
    EXPECT_EQ(at(0, 11), Opaque(kRed));
    EXPECT_EQ(at(2, 11), Opaque(kRed));
    // A source partly outside the image is cut to it and keeps its place.
    canvas.blit(image, {-2, -2, 4, 4}, 20, 10, false);
    // The source is cut to (0,0,4,4) and drawn shifted by the 2 pixels cut away, at 22,12: (23,
    // 13) is image pixel (1, 1), red, and (21, 11) lies outside it.
    EXPECT_EQ(at(23, 13), Opaque(kRed));
    EXPECT_EQ(at(21, 11), kBlack);
}

TEST_F(TCanvasTest, AnUnturnedUnscaledRotatedBlitIsThePlainBlit) {
    TImageSurface image(Sample());
    image.setColorKey(0xFF00FF);
    TSoftCanvas plain(32, 24, PlatformFonts());
    // With angle 0 and the source's own size, a rotated blit centred on 16,12 must equal a plain
    // blit at 16 − w/2, 12 − h/2; the odd 7 × 5 case checks the rounding, which gives 13,10.
    for (const auto& [w, h] : {std::pair{8, 6}, std::pair{7, 5}}) {
        canvas.resize(32, 24);
        plain.resize(32, 24);
        canvas.blitRotated(image, {0, 0, w, h}, 16, 12, w, h, 0, 255);
        plain.blit(image, {0, 0, w, h}, 16 - w / 2, 12 - h / 2, false);
        EXPECT_EQ(canvas.pixels().pixels, plain.pixels().pixels) << w << "x" << h;
    }
    canvas.resize(32, 24);
    canvas.blitRotated(image, {0, 0, 8, 6}, 16, 12, 8, 6, 0, 0);    // alpha 0: nothing
    canvas.blitRotated(image, {0, 0, 8, 6}, 16, 12, 0, 6, 0, 255);  // no width: nothing
    EXPECT_EQ(canvas.pixels().pixels, std::vector<std::uint32_t>(32 * 24, kBlack));
}

TEST(SoftCanvas, EveryOperationDrawsAsTheGoldenPicture) {
    TSoftCanvas canvas(160, 120, PlatformFonts());
    canvas.fillRect({0, 0, 160, 120}, 0x404040);
    canvas.fillRect({4, 4, 24, 14}, kRed);
    canvas.drawLine({4, 20}, {40, 30}, kGreen);
    canvas.drawLine({40, 4}, {30, 40}, kWhite);
    const TPoint star[] = {{70, 4}, {76, 22}, {60, 10}, {80, 10}, {64, 22}};
    canvas.fillPolygon(star, 0x00FFFF);
    const TPoint concave[] = {{90, 4}, {120, 4}, {105, 12}, {120, 22}, {90, 22}};
    canvas.fillPolygon(concave, kBlue);

    TImageSurface image(Sample());
    image.setColorKey(0xFF00FF);
    canvas.blit(image, {0, 0, 8, 6}, 4, 50, false);
    canvas.blit(image, {0, 0, 8, 6}, 16, 50, true);
    canvas.blitAlpha(image, {0, 0, 8, 6}, 28, 50, 128);
    canvas.blitRotated(image, {0, 0, 8, 6}, 50, 54, 16, 12, 32, 255);   // 45 degrees, twice the size
    canvas.blitRotated(image, {0, 0, 8, 6}, 75, 54, -16, 12, 64, 160);  // mirrored, 90 degrees, see-through
    TImage glass = Sample();
    for (std::uint32_t& p : glass.pixels) p = (p & 0xFFFFFFu) | 0x80000000u;  // half alpha in the file
    TImageSurface seeThrough(glass);
    canvas.blit(seeThrough, {0, 0, 8, 6}, 95, 50, false);

    canvas.drawText(4, 75, "Ab 12", {"", false, false, false, 12, kWhite});
    canvas.drawText(60, 75, "Bold", {"Arial", true, false, true, 14, 0x00FFFF});
    canvas.drawText(4, 95, "\x8a\xbf\x8e\x9a", {"", false, false, false, 16, kGreen});  // Japanese in Shift-JIS
    // Compares the whole 160 × 120 result with the stored golden picture named canvas_operations,
    // so a change to any drawing rule shows here.
    test::ExpectMatchesGolden(canvas.pixels(), "canvas_operations");
}

TEST(SoftCanvas, TextExtentsGrowWithTextAndSize) {
    TSoftCanvas canvas(8, 8, PlatformFonts());
    const TTextStyle small{"", false, false, false, 12, kWhite};
    const TTextStyle large{"", false, false, false, 24, kWhite};
    // Empty text has width 0 but still a positive height.
    const TSize empty = canvas.textExtent("", small);
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 0);
    EXPECT_LT(canvas.textExtent("a", small).width, canvas.textExtent("abc", small).width);
    EXPECT_LT(canvas.textExtent("abc", small).height, canvas.textExtent("abc", large).height);
}

}  // namespace
}  // namespace varno
