// The PNG reader against PngSuite, and against files whose headers and chunks lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image/ImageFile.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

// Built once on first call and shared by every helper.
const std::filesystem::path& SuiteDir() {
    static const std::filesystem::path dir = std::filesystem::path(VARNO_SHARED_TESTDATA) / "pngsuite";
    return dir;
}

// ReadBytes returns a string; its bytes are copied into the vector the decoder takes.
std::vector<std::uint8_t> SuiteBytes(const std::string& file) {
    const std::string bytes = test::ReadBytes(SuiteDir() / file);
    return {bytes.begin(), bytes.end()};
}

// Passes the suite file's own name, so error texts start with it.
TImage DecodeSuite(const std::string& file, TImageInfo* info = nullptr) {
    return DecodePng(SuiteBytes(file), file, info);
}

// Sorted, so cases run in the same order whatever order the directory lists them in.
std::vector<std::string> SuiteFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(SuiteDir())) {
        if (entry.path().extension() == ".png") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// PngSuite marks broken files with a leading 'x'. All the others must decode to a picture whose
// pixel count matches its size, and the broken ones must be refused with the file's name. The two
// counts pin the suite's contents, so a file skipped or added shows up.
TEST(ImagePng, DecodesEveryValidSuiteFileAndRefusesTheBrokenOnes) {
    int decoded = 0;
    int refused = 0;
    for (const std::string& file : SuiteFiles()) {
        SCOPED_TRACE(file);
        if (file[0] != 'x') {
            const TImage image = DecodeSuite(file);
            EXPECT_GT(image.width, 0);
            EXPECT_GT(image.height, 0);
            EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
            ++decoded;
            continue;
        }
        try {
            (void)DecodeSuite(file);
            ADD_FAILURE() << "decoded a broken file";
        } catch (const EImageError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(file + ": ", 0), 0u) << error.what();
            ++refused;
        }
    }
    EXPECT_EQ(decoded, 161);
    EXPECT_EQ(refused, 14);
}

TEST(ImagePng, InterlacedFilesDecodeLikeTheirTwins) {
    int pairs = 0;
    for (const std::string& file : SuiteFiles()) {
        // In PngSuite names, the fourth letter is 'i' for interlaced and 'n' for not; the size
        // check keeps file[3] in range. Files without a non-interlaced twin are skipped.
        if (file.size() < 4 || file[3] != 'i') continue;
        std::string twin = file;
        twin[3] = 'n';
        if (!std::filesystem::exists(SuiteDir() / twin)) continue;
        SCOPED_TRACE(file);
        const TImage interlaced = DecodeSuite(file);
        const TImage plain = DecodeSuite(twin);
        EXPECT_EQ(interlaced.width, plain.width);
        EXPECT_EQ(interlaced.height, plain.height);
        EXPECT_TRUE(interlaced.pixels == plain.pixels);
        ++pairs;
    }
    EXPECT_EQ(pairs, 33);  // 15 basi/basn, 18 of the odd sizes
}

TEST(ImagePng, KnownPixels) {
    struct TCase {
        const char* file;
        std::int32_t x, y;
        std::uint32_t pixel;  // 0xAABBGGRR
    };
    // basn6a08 at (0, 0) reads as red 0xFF, green 0, blue 0x08 and alpha 0.
    const TCase cases[] = {
        {"basn3p08.png", 0, 0, 0xFF000001},   // 8-bit palette
        {"basn3p08.png", 15, 7, 0xFF00773A},
        {"s01n3p01.png", 0, 0, 0xFFFF0000},   // 1 x 1, 1-bit palette
        {"tbbn3p08.png", 0, 0, 0x00FFFFFF},   // palette with tRNS: transparent and opaque entries
        {"tbbn3p08.png", 16, 16, 0xFF9E9E9E},
        {"tp1n3p08.png", 0, 0, 0x00FFFFFF},
        {"tbrn2c08.png", 0, 0, 0x00FFFFFF},   // RGB with a tRNS colour
        {"tbrn2c08.png", 16, 16, 0xFF9E9E9E},
        {"tbbn0g04.png", 0, 0, 0x00FFFFFF},   // 4-bit grey with a tRNS grey
        {"tbbn0g04.png", 16, 16, 0xFF999999},
        {"basn0g01.png", 0, 0, 0xFFFFFFFF},   // grey 1, 2, 4 bits stretched to 0..255
        {"basn0g01.png", 31, 0, 0xFF000000},
        {"basn0g02.png", 8, 0, 0xFFAAAAAA},
        {"basn0g04.png", 4, 0, 0xFF111111},
        {"basn0g04.png", 31, 31, 0xFFEEEEEE},
        {"basn0g16.png", 29, 0, 0xFFF0F0F0},  // stored 0xF0FF: the high byte, not rounded
        {"basn2c16.png", 1, 0, 0xFF00FFF7},   // R 0xF7BD, G 0xFFFF, B 0
        {"basn4a16.png", 16, 5, 0x52F3F3F3},  // 16-bit grey with alpha
        {"basn6a08.png", 0, 0, 0x000800FF},   // RGBA
        {"basn6a08.png", 31, 31, 0xFFFF2000},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DecodeSuite(c.file).at(c.x, c.y), c.pixel) << c.file << " at " << c.x << "," << c.y;
    }
}

TEST(ImagePng, DescribesWhatItRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"basi3p02.png", "PNG 2-bit palette, interlaced"},
        {"tbbn0g04.png", "PNG 4-bit grey, tRNS"},
        {"basn6a16.png", "PNG 16-bit RGBA"},
        {"basn4a08.png", "PNG 8-bit grey+alpha"},
        {"basn2c08.png", "PNG 8-bit RGB"},
    };
    for (const auto& [file, format] : cases) {
        TImageInfo info;
        DecodeSuite(file, &info);
        EXPECT_EQ(info.format, format);
    }
}

// Every prefix of a file either fails with a message naming it or, once the image data
// is complete, decodes to the whole file's pixels.
TEST(ImagePng, CutFilesFailCleanly) {
    // An 8-bit palette file, an interlaced 16-bit grey file and an RGBA file.
    for (const char* file : {"basn3p08.png", "basi0g16.png", "basn6a08.png"}) {
        const std::vector<std::uint8_t> bytes = SuiteBytes(file);
        const TImage whole = DecodePng(bytes, file);
        int failed = 0;
        // Tries every strict prefix, from 0 bytes to one byte short of the whole file.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            try {
                const TImage image = DecodePng(std::span(bytes.data(), size), file);
                // A prefix may still decode when only bytes after the image data are missing; then
                // it must give the same pixels.
                EXPECT_TRUE(image.pixels == whole.pixels) << file << " cut at " << size;
            } catch (const EImageError& error) {
                EXPECT_EQ(std::string(error.what()).rfind(std::string(file) + ": ", 0), 0u) << error.what();
                ++failed;
            }
        }
        // More than three quarters of the prefixes must fail, so a cut file is mostly refused
        // rather than decoded.
        EXPECT_GT(failed, static_cast<int>(bytes.size()) * 3 / 4) << file;
    }
}

// Bitwise CRC-32 as PNG chunks use it: reflected polynomial 0xEDB88320, with an all-ones start
// value and final inversion.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Writes big-endian, as PNG stores its integers; at + 4 must lie within bytes.
void PutBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

std::uint32_t BigAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// Where the first chunk of type starts (its length field) in a well-formed file.
std::size_t ChunkAt(const std::vector<std::uint8_t>& bytes, const char* type) {
    // Chunks start after the 8-byte signature. Each spans 4 bytes of length, 4 of type, its data
    // and 4 of CRC, hence the step of 12 plus the length.
    std::size_t at = 8;
    while (at + 8 <= bytes.size() && std::memcmp(bytes.data() + at + 4, type, 4) != 0) at += 12 + BigAt(bytes, at);
    // If the type is never found, the loop stops near the end and this EXPECT fails; the offset
    // returned is then meaningless.
    EXPECT_LE(at + 8, bytes.size()) << "no " << type << " chunk";
    return at;
}

// basn2c08.png with its IHDR width and height replaced (and the chunk's CRC made right).
std::vector<std::uint8_t> WithSize(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = SuiteBytes("basn2c08.png");
    // IHDR data starts at byte 16 (8 of signature, 4 of length, 4 of type): the width is at 16 and
    // the height at 20.
    PutBig32(bytes, 16, width);
    PutBig32(bytes, 20, height);
    // The CRC covers the type and the 13 data bytes, 17 bytes from offset 12, and follows them at
    // 29.
    PutBig32(bytes, 29, Crc32(bytes.data() + 12, 17));
    return bytes;
}

// basn2c08.png with a chunk inserted after IHDR that claims length bytes but holds none.
std::vector<std::uint8_t> WithLyingChunk(const char* type, std::uint32_t length) {
    std::vector<std::uint8_t> bytes = SuiteBytes("basn2c08.png");
    // 4 bytes of length, 4 of type and 68 zero bytes; whatever length is claimed, no chunk data of
    // that size follows.
    std::vector<std::uint8_t> chunk(8 + 4 + 64, 0);
    PutBig32(chunk, 0, length);
    std::copy(type, type + 4, chunk.begin() + 4);
    // Offset 33 is just past IHDR: 8 bytes of signature plus 12 + 13 for the IHDR chunk.
    bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
    return bytes;
}

// Damage libpng only warns about (an ancillary chunk's CRC, a tRNS an image with alpha
// cannot have) leaves the picture as it was and prints nothing.
TEST(ImagePng, WarningsStayQuiet) {
    const TImage plain = DecodeSuite("basn4a08.png");
    std::vector<std::uint8_t> badAncillary = SuiteBytes("basn4a08.png");
    // A lowercase first letter marks a chunk as ancillary in PNG. This one has length 0 and a CRC
    // of 1 2 3 4 that does not match.
    const std::uint8_t ancillary[] = {0, 0, 0, 0, 'a', 'b', 'C', 'D', 1, 2, 3, 4};  // wrong CRC
    badAncillary.insert(badAncillary.begin() + 33, std::begin(ancillary), std::end(ancillary));
    std::vector<std::uint8_t> alphaTrns = SuiteBytes("basn4a08.png");
    const std::uint8_t trns[] = {0, 0, 0, 2, 't', 'R', 'N', 'S', 0, 0, 0, 0, 0, 0};
    alphaTrns.insert(alphaTrns.begin() + 33, std::begin(trns), std::end(trns));
    // The CRC over the type and its 2 data bytes is made right, so only the chunk's presence in a
    // grey+alpha file is wrong.
    PutBig32(alphaTrns, 33 + 10, Crc32(alphaTrns.data() + 33 + 4, 6));

    // Captures everything written to stderr during the two decodes, so any printed warning fails
    // the check.
    testing::internal::CaptureStderr();
    const TImage afterBadCrc = DecodePng(badAncillary, "bad-crc.png");
    const TImage afterTrns = DecodePng(alphaTrns, "alpha-trns.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(afterBadCrc.pixels == plain.pixels);
    EXPECT_TRUE(afterTrns.pixels == plain.pixels);
}

TEST(ImagePng, RefusesHostileFilesQuicklyAndNamesTheFile) {
    struct TCase {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> badCrc = SuiteBytes("basn2c08.png");
    // ChunkAt + 8 + length is the IDAT's CRC field; one bit of it is flipped, leaving the data
    // intact.
    badCrc[ChunkAt(badCrc, "IDAT") + 8 + BigAt(badCrc, ChunkAt(badCrc, "IDAT"))] ^= 0x40;
    std::vector<std::uint8_t> badData = SuiteBytes("basn2c08.png");
    badData[ChunkAt(badData, "IDAT") + 10] ^= 0x40;  // the CRC fails too, but the data first
    std::vector<std::uint8_t> noSignature = SuiteBytes("basn2c08.png");
    noSignature[0] = 'G';
    // 8193 x 8192 is over the limit of 8192 * 8192 = 67108864 pixels. 8192 x 8192 and 2^26 x 1 sit
    // exactly on that limit, so they must be refused for too little data instead. The lying chunks
    // claim close to 2 GiB, or a length of 2^31, with nothing behind it. ABCD has an uppercase
    // first letter, so it is an unknown critical chunk.
    const TCase cases[] = {
        {"empty", {}, "not a PNG file (bad signature)"},
        {"signature", noSignature, "not a PNG file (bad signature)"},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "not a PNG file (bad signature)"},
        {"IDAT CRC", badCrc, "broken PNG data (IDAT: CRC error)"},
        {"IDAT data", badData, "broken PNG data (IDAT: "},
        {"above the limit", WithSize(8193, 8192), "picture too large (8193 x 8192 pixels, at most 67108864)"},
        {"limit, tiny file", WithSize(8192, 8192), "broken PNG data (too little data for 8192 x 8192 pixels)"},
        {"wide, tiny file", WithSize(1u << 26, 1), "broken PNG data (too little data for 67108864 x 1 pixels)"},
        {"too wide", WithSize(1u << 27, 1), "exceeds user limit"},
        {"width 0", WithSize(0, 32), "Image width is zero"},
        {"width 2^31", WithSize(0x80000000u, 1), "broken PNG data (PNG unsigned integer out of range)"},
        {"ignored chunk of 2 GiB", WithLyingChunk("tEXt", 0x7FFFFFF0), "broken PNG data"},
        {"unknown chunk of 2 GiB", WithLyingChunk("abCD", 0x7FFFFFF0), "broken PNG data"},
        {"length out of range", WithLyingChunk("tEXt", 0x80000000u), "broken PNG data"},
        {"critical unknown chunk", WithLyingChunk("ABCD", 0), "broken PNG data"},
        {"second IHDR", WithLyingChunk("IHDR", 0), "broken PNG data"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        try {
            (void)DecodePng(c.bytes, "pics\\hostile.png");
            ADD_FAILURE() << "no error";
        } catch (const EImageError& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind("pics\\hostile.png: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(text.back(), '.') << text;
        }
        // Each case must finish within a second, so no refusal costs time in proportion to a size
        // or length the file claims.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

}  // namespace
}  // namespace varno
