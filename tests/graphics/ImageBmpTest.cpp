// The BMP reader: every depth and header variant, bit fields, RLE, short palettes, and
// files that lie in their headers.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>

#include "graphics/BmpBuilder.h"
#include "graphics/image/ImageFile.h"

namespace varno {
namespace {

using test::BuildBmp;
using test::PackRows;
using test::Put32;
using test::TBmpSpec;

// Opaque black in the reader's 0xAABBGGRR layout. Palette indices past a short palette, and RLE
// pixels that no code writes, are expected to decode to this value.
constexpr std::uint32_t kBlack = 0xFF000000u;

// 0x00RRGGBB as a BMP palette holds it, as the reader's 0xAABBGGRR pixel.
std::uint32_t Opaque(std::uint32_t rgb) {
    // Swaps the red and blue bytes and forces alpha to 0xFF, so Opaque(0x102030) gives 0xFF302010.
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Every decode in this file goes through one fixed path, so a description or error text can be
// checked against a known name.
TImage Decode(const std::vector<std::uint8_t>& bytes, TImageInfo* info = nullptr) {
    return DecodeBmp(bytes, "pics\\test.bmp", info);
}

// A palette colour per index, all different.
std::uint32_t PaletteColor(std::uint32_t i) { return ((i * 37) & 0xFF) << 16 | ((i * 91 + 7) & 0xFF) << 8 | (255 - i); }

// One depth case: the header size to write, the bits per pixel, and whether rows are stored top
// row first, which the file marks with a negative height.
struct TDepthCase {
    std::uint32_t header;
    std::uint16_t bits;
    bool topDown;
};

// What the test picture holds at (x, y), as a stored value and as the expected pixel.
struct TTestPixel {
    // Value packed into the pixel data: a palette index, a 16-bit word, or a dword with blue in
    // the low byte.
    std::uint32_t stored;
    // Decoded pixel in the reader's 0xAABBGGRR layout.
    std::uint32_t expected;
};

// Derives both values from x and y alone, so the expected picture can be rebuilt at any position
// without being kept. Up to 8 bits the index is (3x + 7y) mod 2^bits; at 1 bit, (1, 0) gives index
// 1.
TTestPixel PixelFor(std::uint16_t bits, std::int32_t x, std::int32_t y) {
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    if (bits <= 8) {
        const std::uint32_t index = (ux * 3 + uy * 7) % (1u << bits);
        return {index, Opaque(PaletteColor(index))};
    }
    if (bits == 16) {  // 5-5-5, each channel stretched to 0..255
        // Each channel is kept within 0..31 by % 32; at (0, 0) red and green are 0 and blue is 31.
        const std::uint32_t r = (ux * 7 + uy) % 32, g = (ux + uy * 11) % 32, b = (31 - ux - uy) % 32;
        // Rounds to the nearest of 0..255: 31 gives 255, and 1 gives (255 + 15) / 31 = 8.
        auto scale = [](std::uint32_t v) { return (v * 255 + 15) / 31; };
        // Stored as 5-5-5 with red in the highest field. The expected pixel puts blue at bits
        // 16..23, so (0, 0) expects 0xFFFF0000.
        return {r << 10 | g << 5 | b, 0xFF000000u | scale(b) << 16 | scale(g) << 8 | scale(r)};
    }
    // With width 5 and height 3, every channel stays below 256 (red is at most 4 * 40 + 2 = 162),
    // so no value spills into the next byte.
    const std::uint32_t r = ux * 40 + uy, g = 200 - uy * 30, b = ux * 9 + 3;
    // 32 bits: the fourth byte is unused in uncompressed files, whatever it holds.
    const std::uint32_t stored = b | g << 8 | r << 16 | (bits == 32 ? 0x55u << 24 : 0);
    // The file holds blue in the low byte and the reader's pixel holds red there, so the expected
    // value swaps them and sets alpha to 0xFF.
    return {stored, 0xFF000000u | b << 16 | g << 8 | r};
}

// For each listed header size and depth, builds a 5 x 3 picture from PixelFor and checks every
// decoded pixel against it.
TEST(ImageBmp, DecodesEveryDepthAndHeader) {
    const TDepthCase cases[] = {
        {40, 1, false},  {40, 2, false},  {40, 4, true},   {40, 8, false},  {40, 8, true},
        {40, 16, false}, {40, 16, true},  {40, 24, false}, {40, 24, true},  {40, 32, false},
        {12, 1, false},  {12, 4, false},  {12, 8, false},  {12, 24, false}, {16, 8, false},
        {64, 4, false},  {64, 24, true},  {52, 24, false}, {56, 32, true},  {108, 8, false},
        {124, 24, true}, {124, 1, true},
    };
    constexpr std::int32_t kWidth = 5;  // rows of every depth need padding
    constexpr std::int32_t kHeight = 3;
    for (const TDepthCase& c : cases) {
        // Labels any failure with its case, since every case checks the same coordinates.
        SCOPED_TRACE("header " + std::to_string(c.header) + ", " + std::to_string(c.bits) + " bits" +
                     (c.topDown ? ", top-down" : ""));
        TBmpSpec spec;
        spec.headerSize = c.header;
        spec.width = kWidth;
        // The decoded height must come out positive whichever sign the file holds, as the ASSERT
        // below requires.
        spec.height = c.topDown ? -kHeight : kHeight;
        spec.bits = c.bits;
        if (c.bits <= 8) {
            // A full palette of 2^bits entries, so every index PixelFor makes has its own colour.
            for (std::uint32_t i = 0; i < (1u << c.bits); ++i) spec.palette.push_back(PaletteColor(i));
        }
        std::vector<std::uint32_t> stored;
        for (std::int32_t r = 0; r < kHeight; ++r) {
            // Maps storage order to picture rows. Bottom-up files store the last row first, so
            // with height 3 the first stored row, r = 0, is y = 2.
            const std::int32_t y = c.topDown ? r : kHeight - 1 - r;
            for (std::int32_t x = 0; x < kWidth; ++x) stored.push_back(PixelFor(c.bits, x, y).stored);
        }
        spec.data = PackRows(stored, kWidth, c.bits);
        const TImage image = Decode(BuildBmp(spec));
        // ASSERT rather than EXPECT: pixel checks on a picture of the wrong size would mean
        // nothing.
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                EXPECT_EQ(image.at(x, y), PixelFor(c.bits, x, y).expected) << "at " << x << "," << y;
            }
        }
    }
}

// Checks mask decoding one pixel at a time: each channel is cut out by its mask and scaled to 8
// bits.
TEST(ImageBmp, ReadsBitFieldsAndAlpha) {
    struct TCase {
        std::uint32_t header;
        std::uint16_t bits;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        std::uint32_t stored;
        std::uint32_t expected;  // 0xAABBGGRR
    };
    // Worked cases: under 5-6-5, 0x8410 gives red 16 of 31, green 32 of 63 and blue 16 of 31,
    // which round to 0x84, 0x82 and 0x84. Under 4-4-4-4, 0x8F0A splits into alpha 8, red 15, green
    // 0 and blue 10, each multiplied by 17. In the 10-bit case, green 0x200 keeps its high byte
    // 0x80 and blue 1 becomes 0.
    const TCase cases[] = {
        // 5-6-5 after a 40-byte header.
        {40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0xF81F, 0xFFFF00FF},
        {40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0xFF00FF00},
        {40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0x8410, 0xFF848284},
        // 5-5-5 inside a v2 header.
        {52, 16, 3, {0x7C00, 0x03E0, 0x001F}, 0x7FFF, 0xFFFFFFFF},
        // 4-4-4-4 with alpha inside a v3 header.
        {56, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8F0A, 0x88AA00FF},
        // ALPHABITFIELDS: four masks after a 40-byte header.
        {40, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80112233, 0x80332211},
        // BITFIELDS with the alpha mask of a v5 header.
        {124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80112233, 0x80332211},
        // Channels in unusual places and wider than 8 bits keep their high bits.
        {108, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0}, 0x00112233, 0xFF112233},
        {40, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFu << 20 | 0x200u << 10 | 1u, 0xFF0080FF},
        // Uncompressed 32 bits ignore the masks of a v5 header, alpha included.
        {124, 32, 0, {0x00FF0000, 0xFF00, 0xFF, 0xFF000000}, 0x00112233, 0xFF332211},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("header " + std::to_string(c.header) + ", stored " + std::to_string(c.stored));
        TBmpSpec spec;
        spec.headerSize = c.header;
        spec.bits = c.bits;
        spec.compression = c.compression;
        spec.masks = c.masks;
        // Packs a single row holding one value; only (0, 0) is checked.
        spec.data = PackRows({c.stored}, 1, c.bits);
        EXPECT_EQ(Decode(BuildBmp(spec)).at(0, 0), c.expected);
    }
}

// If every pixel's alpha is 0, all pixels come out opaque. One non-zero alpha makes the reader
// keep the alpha of every pixel, the zeros included.
TEST(ImageBmp, AlphaThatIsZeroEverywhereMeansOpaque) {
    TBmpSpec spec;
    spec.width = 2;
    spec.bits = 32;
    // Compression 6 with four masks is the ALPHABITFIELDS layout from the test above, so the
    // fourth byte is read as alpha.
    spec.compression = 6;
    spec.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    spec.data = PackRows({0x00112233, 0x00445566}, 2, 32);
    TImage image = Decode(BuildBmp(spec));
    EXPECT_EQ(image.at(0, 0), 0xFF332211u);
    EXPECT_EQ(image.at(1, 0), 0xFF665544u);

    spec.data = PackRows({0x00112233, 0x01445566}, 2, 32);  // one pixel has alpha: kept as given
    image = Decode(BuildBmp(spec));
    // Pixel (0, 0) still has alpha 0, and now it stays transparent.
    EXPECT_EQ(image.at(0, 0), 0x00332211u);
    EXPECT_EQ(image.at(1, 0), 0x01665544u);
}

// Each case stores a palette of three entries under a different header or colour count. Indices 0
// to 2 must take those colours, and 3 and 15 must come out black rather than be read from past the
// palette.
TEST(ImageBmp, ShortPalettesGiveBlackBeyondTheirEnd) {
    struct TCase {
        const char* label;
        std::uint32_t header;
        std::uint16_t bits;
        std::vector<std::uint32_t> palette;
        // The header's colour count for the case; the cases that lie claim 0 or 100000 against the
        // three entries stored.
        std::optional<std::uint32_t> colorsUsed;
    };
    const TCase cases[] = {
        {"colour count 3", 40, 8, {0x102030, 0x405060, 0x708090}, std::nullopt},
        // Count 0 means 256, but the pixels start after three entries.
        {"pixels start early", 40, 8, {0x102030, 0x405060, 0x708090}, 0},
        {"count above 2^bits", 40, 8, {0x102030, 0x405060, 0x708090}, 100000},
        {"OS/2 1.x, three-byte entries", 12, 8, {0x102030, 0x405060, 0x708090}, std::nullopt},
        {"4 bits", 40, 4, {0x102030, 0x405060, 0x708090}, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        TBmpSpec spec;
        spec.headerSize = c.header;
        spec.width = 5;
        spec.bits = c.bits;
        spec.palette = c.palette;
        spec.colorsUsed = c.colorsUsed;
        // Index 15 fits in both 4 and 8 bits, so in every case it lands past the palette, as index
        // 3 does.
        spec.data = PackRows({0, 1, 2, 3, 15}, 5, c.bits);
        const TImage image = Decode(BuildBmp(spec));
        EXPECT_EQ(image.at(0, 0), Opaque(0x102030));
        EXPECT_EQ(image.at(1, 0), Opaque(0x405060));
        EXPECT_EQ(image.at(2, 0), Opaque(0x708090));
        EXPECT_EQ(image.at(3, 0), kBlack);
        EXPECT_EQ(image.at(4, 0), kBlack);
    }
}

// Palette of 2^bits entries from PaletteColor, for RLE tests that may use any index.
std::vector<std::uint32_t> FullPalette(int bits) {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; i < (1u << bits); ++i) palette.push_back(PaletteColor(i));
    return palette;
}

// Pixels of a picture given as palette indices, top row first; -1 stands for black.
void ExpectIndices(const TImage& image, const std::vector<std::vector<int>>& rows) {
    // An ASSERT failure ends only this helper, so a size mismatch stops the pixel loop before it
    // indexes past the picture.
    ASSERT_EQ(image.height, static_cast<std::int32_t>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        ASSERT_EQ(image.width, static_cast<std::int32_t>(rows[y].size()));
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const int index = rows[y][x];
            // Builds the expected pixel the same way the reader would return that palette entry.
            const std::uint32_t expected = index < 0 ? kBlack : Opaque(PaletteColor(static_cast<std::uint32_t>(index)));
            EXPECT_EQ(image.at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)), expected)
                << "at " << x << "," << y;
        }
    }
}

// The stream is decoded bottom row first.
TEST(ImageBmp, DecodesRle8WithRunsLiteralsDeltasAndClipping) {
    TBmpSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.bits = 8;
    spec.compression = 1;
    spec.palette = FullPalette(8);
    // After the first end of row, the position is x = 0 of the row above. The delta of 2, 0 moves
    // it to x = 2, so the 5s land at x = 2 and 3 and only two of the nine 6s fit. The delta of 1,
    // 1 from x = 0 skips a whole row and puts the 7s at x = 1 and 2 of the top row.
    spec.data = {
        0x03, 0x01,                          // bottom row: three of 1,
        0x00, 0x03, 0x02, 0x03, 0x04, 0x00,  // literals 2 3 4 (padded to even),
        0x00, 0x00,                          // end of row
        0x00, 0x02, 0x02, 0x00,              // move 2 right
        0x02, 0x05, 0x09, 0x06,              // two of 5, nine of 6 (clipped at the row's end)
        0x00, 0x00,                          // end of row
        0x00, 0x02, 0x01, 0x01,              // move 1 right and 1 up: the third row stays black
        0x02, 0x07,                          // two of 7 in the top row
        0x00, 0x01,                          // end of picture
        0x05, 0x09,                          // after the end: ignored
    };
    TImageInfo info;
    ExpectIndices(Decode(BuildBmp(spec), &info), {
                                                     {-1, 7, 7, -1, -1, -1},
                                                     {-1, -1, -1, -1, -1, -1},
                                                     {-1, -1, 5, 5, 6, 6},
                                                     {1, 1, 1, 2, 3, 4},
                                                 });
    // The description names the depth, compression, row order and palette size.
    EXPECT_EQ(info.format, "BMP 8-bit RLE8 bottom-up, 256 colours");
}

// RLE4 packs two indices per byte, high nibble first, and a run alternates the two, so 0x05, 0x12
// gives 1 2 1 2 1.
TEST(ImageBmp, DecodesRle4AndAcceptsAMissingEndOfPicture) {
    TBmpSpec spec;
    spec.width = 7;
    spec.height = 2;
    spec.bits = 4;
    spec.compression = 2;
    spec.palette = FullPalette(4);
    // In the bottom row the literals start at x = 5, so only 3 and 4 fit in width 7. In the top
    // row, the run of one F fills x = 5 and leaves x = 6 black.
    spec.data = {
        0x05, 0x12,              // bottom row: 1 2 1 2 1,
        0x00, 0x03, 0x34, 0x50,  // literals 3 4 5, the 5 past the row's end
        0x00, 0x00,              // end of row
        0x00, 0x05, 0x67, 0x89, 0xA0, 0x00,  // literals 6 7 8 9 A (three bytes, padded)
        0x01, 0xF0,                          // one F
        0x00, 0x00,                          // end of the last row; no end-of-picture code
    };
    ExpectIndices(Decode(BuildBmp(spec)), {
                                              {6, 7, 8, 9, 10, 15, -1},
                                              {1, 2, 1, 2, 1, 3, 4},
                                          });
}

// A delta of 255 right and 255 up leaves the 2 x 2 picture, and that ends decoding: the run of two
// 3s after it is never drawn.
TEST(ImageBmp, RleDeltasBeyondThePictureEndIt) {
    TBmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bits = 8;
    spec.compression = 1;
    spec.palette = FullPalette(8);
    spec.data = {0x01, 0x09, 0x00, 0x02, 0xFF, 0xFF, 0x02, 0x03};  // one 9, then off the picture
    ExpectIndices(Decode(BuildBmp(spec)), {{-1, -1}, {9, -1}});
}

// The data stops in the top row with no end-of-row or end-of-picture code, and this is accepted
// with x = 2 left black. A stream that stops in a lower row is refused in the hostile cases.
TEST(ImageBmp, RleDataMayEndInTheLastRow) {
    TBmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bits = 8;
    spec.compression = 1;
    spec.palette = FullPalette(8);
    spec.data = {0x03, 0x01, 0x00, 0x00, 0x02, 0x02};  // the top row ends after two pixels
    ExpectIndices(Decode(BuildBmp(spec)), {{2, 2, -1}, {1, 1, 1}});
}

// At 24 bits and width 3, a row takes 9 bytes padded to 12, or 24 bytes for both rows. Dropping
// the last 3 removes only the top row's padding, which must not count as missing pixel data.
TEST(ImageBmp, LastRowMayLackItsPadding) {
    TBmpSpec spec;
    spec.width = 3;  // 9 bytes a row, 12 with padding
    spec.height = 2;
    spec.data = PackRows({0x0000FF, 0x00FF00, 0xFF0000, 1, 2, 3}, 3, 24);
    spec.data.resize(spec.data.size() - 3);
    const TImage image = Decode(BuildBmp(spec));
    EXPECT_EQ(image.at(0, 1), 0xFFFF0000u);  // the bottom row, stored first: blue 0xFF
    // The stored value 3 sits in the blue byte, so the expected pixel is Opaque(3) = 0xFF030000.
    EXPECT_EQ(image.at(2, 0), Opaque(3));
}

// Checks the description for an OS/2 1.x header, a top-down v5 file with alpha, and a 4-bit file
// whose palette holds only three entries.
TEST(ImageBmp, DescribesWhatItRead) {
    struct TCase {
        TBmpSpec spec;
        const char* format;
    };
    TBmpSpec core;
    core.headerSize = 12;
    core.data = PackRows({0}, 1, 24);
    TBmpSpec v5;
    v5.headerSize = 124;
    v5.height = -1;
    v5.bits = 32;
    v5.compression = 3;
    v5.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    // Alpha 0x80 in the only pixel is non-zero, so the alpha is kept and the description mentions
    // it.
    v5.data = PackRows({0x80000000}, 1, 32);
    TBmpSpec shortPalette;
    shortPalette.bits = 4;
    shortPalette.palette = {1, 2, 3};
    shortPalette.data = PackRows({0}, 1, 4);
    const TCase cases[] = {
        {core, "BMP 24-bit bottom-up, OS/2 1.x header"},
        {v5, "BMP 32-bit BITFIELDS top-down, alpha, v5 header"},
        {shortPalette, "BMP 4-bit bottom-up, 3 colours"},
    };
    for (const TCase& c : cases) {
        TImageInfo info;
        Decode(BuildBmp(c.spec), &info);
        EXPECT_EQ(info.format, c.format);
    }
}

// A valid 4 x 4 24-bit file for the hostile cases to spoil.
std::vector<std::uint8_t> Valid(std::function<void(TBmpSpec&)> change = {}) {
    TBmpSpec spec;
    spec.width = 4;
    spec.height = 4;
    // Four rows of 4 * 3 = 12 bytes need no padding, so these 48 bytes are exactly the pixel data.
    spec.data.assign(4 * 12, 0x80);
    // The change edits the spec before BuildBmp, so the file is built from the altered spec rather
    // than patched afterwards.
    if (change) change(spec);
    return BuildBmp(spec);
}

// Overwrites one 32-bit field of the valid file in place and leaves every other byte as built.
std::vector<std::uint8_t> Patched32(std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = Valid();
    Put32(bytes, at, value);
    return bytes;
}

// Each hostile file must be refused within a second with an EImageError whose text starts with the
// path, contains the expected reason and ends with a full stop.
TEST(ImageBmp, RefusesHostileHeadersQuicklyAndNamesTheFile) {
    struct TCase {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Builds a 4 x 4 RLE8 file with one palette entry around the given stream. Valid calls the
    // inner lambda before it returns, so the captured reference to data is still live.
    auto rle8 = [](std::vector<std::uint8_t> data) {
        return Valid([&](TBmpSpec& s) {
            s.bits = 8;
            s.compression = 1;
            s.palette = {0xFFFFFF};
            s.data = data;
        });
    };
    // Same as rle8 but with a chosen size and no palette entries set.
    auto rle8WithSize = [](std::int32_t width, std::int32_t height, std::vector<std::uint8_t> data) {
        return Valid([&](TBmpSpec& s) {
            s.width = width;
            s.height = height;
            s.bits = 8;
            s.compression = 1;
            s.data = data;
        });
    };
    std::vector<std::uint8_t> badSignature = Valid();
    badSignature[1] = 'A';
    std::vector<std::uint8_t> headerCut = Valid([](TBmpSpec& s) { s.headerSize = 124; });
    // The header claims 124 bytes, but the file stops at 60: 14 bytes of file header and 46 bytes
    // of the info header.
    headerCut.resize(60);
    std::vector<std::uint8_t> masksCut = Valid([](TBmpSpec& s) {
        s.bits = 32;
        s.compression = 3;
        s.masks = {0xFF0000, 0xFF00, 0xFF};
        s.data.clear();
    });
    // The file stops 6 bytes past the 40-byte header, two bytes into the second of the three
    // 4-byte masks.
    masksCut.resize(14 + 40 + 6);
    std::vector<std::uint8_t> dataCut = Valid();
    // One byte short of the 48 bytes of pixel data.
    dataCut.pop_back();
    std::vector<std::uint8_t> rleNoData = rle8({});

    // Patched32 offsets follow the BMP layout: 10 is the pixel data offset in the 14-byte file
    // header, then 14 is the header size, 18 the width and 22 the height. The pixel limit is 8192
    // * 8192 = 67108864. At 32 bits, 2^26 x 1 sits exactly on it and fails only on its data. At 1
    // bit, 65536 x 1024 is also on the limit and needs 8388608 bytes against the 48 stored.
    const TCase cases[] = {
        {"empty", {}, "not a BMP file (too short)"},
        {"file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a BMP file (too short)"},
        {"bad signature", badSignature, "not a BMP file (bad signature)"},
        {"header size 0", Patched32(14, 0), "unsupported BMP header (0 bytes)"},
        {"header size 4 GiB", Patched32(14, 0xFFFFFFFF), "unsupported BMP header (4294967295 bytes)"},
        {"header cut", headerCut, "file ends inside the BMP header"},
        {"width 0", Patched32(18, 0), "bad picture size (0 x 4)"},
        {"negative width", Patched32(18, static_cast<std::uint32_t>(-5)), "bad picture size (-5 x 4)"},
        {"height 0", Patched32(22, 0), "bad picture size (4 x 0)"},
        {"height INT_MIN", Patched32(22, 0x80000000), "bad picture size (4 x -2147483648)"},
        {"size overflows", Valid([](TBmpSpec& s) { s.width = s.height = INT_MAX; }), "picture too large"},
        {"above the limit", Valid([](TBmpSpec& s) { s.width = 8193, s.height = -8192; }),
         "picture too large (8193 x 8192 pixels, at most 67108864)"},
        {"0 bits", Valid([](TBmpSpec& s) { s.bits = 0; }), "unsupported bit depth (0 bits)"},
        {"3 bits", Valid([](TBmpSpec& s) { s.bits = 3; }), "unsupported bit depth (3 bits)"},
        {"64 bits", Valid([](TBmpSpec& s) { s.bits = 64; }), "unsupported bit depth (64 bits)"},
        {"embedded JPEG", Valid([](TBmpSpec& s) { s.compression = 4; }), "unsupported BMP compression (embedded JPEG)"},
        {"embedded PNG", Valid([](TBmpSpec& s) { s.compression = 5; }), "unsupported BMP compression (embedded PNG)"},
        {"unknown compression", Valid([](TBmpSpec& s) { s.compression = 0xFFFFFFFF; }),
         "unsupported BMP compression (4294967295)"},
        {"RLE8 at 4 bits", Valid([](TBmpSpec& s) { s.bits = 4, s.compression = 1; }), "RLE8 compression needs 8 bits"},
        {"RLE4 at 8 bits", Valid([](TBmpSpec& s) { s.bits = 8, s.compression = 2; }), "RLE4 compression needs 4 bits"},
        {"BITFIELDS at 24 bits", Valid([](TBmpSpec& s) { s.compression = 3, s.masks = {1, 2, 4}; }),
         "BITFIELDS compression needs 16 or 32 bits"},
        {"top-down RLE", Valid([](TBmpSpec& s) { s.bits = 8, s.compression = 1, s.height = -4; }),
         "a compressed BMP cannot be top-down"},
        {"OS/2 Huffman", Valid([](TBmpSpec& s) { s.headerSize = 64, s.bits = 1, s.compression = 3; }),
         "unsupported OS/2 BMP compression (3)"},
        {"OS/2 1.x at 16 bits", Valid([](TBmpSpec& s) { s.headerSize = 12, s.bits = 16; }),
         "unsupported bit depth for an OS/2 1.x BMP (16)"},
        {"masks cut", masksCut, "file ends inside the colour masks"},
        {"data offset past the end", Patched32(10, 100000), "bad pixel data offset (100000)"},
        {"data offset in the header", Patched32(10, 20), "bad pixel data offset (20)"},
        {"pixel data cut", dataCut, "pixel data cut short (47 bytes, the picture needs 48)"},
        {"huge picture, tiny file", Valid([](TBmpSpec& s) { s.width = 1 << 26, s.height = 1, s.bits = 32; }),
         "pixel data cut short (48 bytes, the picture needs 268435456)"},
        {"wide 1-bit picture", Valid([](TBmpSpec& s) { s.width = 65536, s.height = 1024, s.bits = 1; }),
         "pixel data cut short"},
        {"RLE without data", rleNoData, "compressed pixel data too short (0 bytes for 4 x 4 pixels)"},
        {"RLE picture huge for its data", rle8WithSize(8192, 8192, {0x00, 0x01}),
         "compressed pixel data too short (2 bytes for 8192 x 8192 pixels)"},
        {"RLE at the limit, cut", rle8WithSize(4096, 3, {0x00, 0x00, 0x00}), "compressed pixel data cut short"},
        {"RLE ends inside the picture", rle8({0x03, 0x00, 0x00, 0x00}), "compressed pixel data cut short"},
        {"RLE literals past the end", rle8({0x00, 0x10, 0x00, 0x00}), "compressed pixel data cut short"},
        {"RLE delta cut", rle8({0x00, 0x02, 0x01}), "compressed pixel data cut short"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Timing each case checks that a size the file claims does not drive the work done before
        // the file is refused.
        const auto start = std::chrono::steady_clock::now();
        try {
            (void)DecodeBmp(c.bytes, "pics\\hostile.bmp");
            ADD_FAILURE() << "no error";
        } catch (const EImageError& error) {
            const std::string text = error.what();
            // rfind from position 0 returns 0 only when the text starts with the path.
            EXPECT_EQ(text.rfind("pics\\hostile.bmp: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(text.back(), '.') << text;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

}  // namespace
}  // namespace varno
