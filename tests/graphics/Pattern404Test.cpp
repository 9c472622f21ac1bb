// The kernel's picture for missing images (Kernel/images/404.bmp): drawn here, kept in the tree, cut into one pattern.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PatternTestSupport.h"
#include "graphics/image/ImageFile.h"
#include "graphics/pattern/PatternCut.h"

namespace varno {
namespace {

using namespace test;

constexpr TColor kMagenta = 0xFF00FF;   // the frame: the pattern's transparent colour
constexpr TColor kPanel = 0x202080;     // dark red
constexpr TColor kYellow = 0x00FFFF;

// The digits of "404" in a 5 × 7 grid.
constexpr const char* kFour[7] = {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."};
constexpr const char* kZero[7] = {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."};

void DrawDigit(TImage& image, const char* const (&glyph)[7], int left, int top, int scale, TColor color) {
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (glyph[row][column] != '#') continue;
            const int x = left + column * scale;
            const int y = top + row * scale;
            Fill(image, x, y, x + scale - 1, y + scale - 1, color);
        }
    }
}

// 64 × 48 on white: a magenta frame whose inside (59 × 44) is a dark panel with a yellow
// border and "404" in white, three times the size of the 5 × 7 digits.
TImage Draw404() {
    TImage image = Picture(64, 48, kWhite);
    Frame(image, 1, 1, 61, 46, kMagenta);
    Fill(image, 2, 2, 60, 45, kPanel);
    Frame(image, 3, 3, 59, 44, kYellow);
    const int scale = 3;
    const int top = 2 + (44 - 7 * scale) / 2;
    int left = 2 + (59 - (3 * 5 * scale + 2 * scale)) / 2;
    for (const auto* glyph : {&kFour, &kZero, &kFour}) {
        DrawDigit(image, *glyph, left, top, scale, kWhite);
        left += 6 * scale;
    }
    return image;
}

// Set VARNO_UPDATE_GOLDEN=1 to write the file from the drawing above.
TEST(Pattern404, TheKeptFileIsTheDrawing) {
    const std::string drawn = BmpBytes(Draw404());
    if (std::getenv("VARNO_UPDATE_GOLDEN")) WriteBytes(NotFoundImageSource(), drawn);
    EXPECT_EQ(ReadBytes(NotFoundImageSource()), drawn) << "Kernel/images/404.bmp differs from the drawing";
}

TEST(Pattern404, IsOnePatternInsideItsFrame) {
    const TImage image = ReadImageFile(NotFoundImageSource().string());
    const std::vector<TPatElem> patterns = CutPatterns(image);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].rect(), (TRect{2, 2, 61, 46}));
    EXPECT_EQ(patterns[0].key, kMagenta);
}

}  // namespace
}  // namespace varno
