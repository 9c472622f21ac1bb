// Reading picture files by name (PNG or BMP) and writing PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "graphics/BmpBuilder.h"
#include "graphics/image/ImageFile.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

// Path of a PngSuite file under the shared test data directory named by VARNO_SHARED_TESTDATA.
std::string SuitePath(const std::string& file) {
    return (std::filesystem::path(VARNO_SHARED_TESTDATA) / "pngsuite" / file).string();
}

// Returns the EImageError text, or "(no error)" when the action returns normally; any other
// exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EImageError& error) {
        return error.what();
    }
    return "(no error)";
}

// Only a name ending in .png, in any letter case, goes to the PNG reader. Everything else goes to
// the BMP reader, including a name with no extension, "f.png.bmp" and a file named "png". So a
// mismatched file gets that reader's signature error.
TEST(ImageFile, PicksTheReaderByTheNameInAnyCase) {
    test::TTempDir dir;
    const std::string png = test::ReadBytes(SuitePath("basn3p08.png"));
    test::TBmpSpec spec;
    spec.width = 2;
    spec.data = test::PackRows({0x112233, 0x445566}, 2, 24);
    const std::vector<std::uint8_t> bmpBytes = test::BuildBmp(spec);
    const std::string bmp(bmpBytes.begin(), bmpBytes.end());

    struct TCase {
        const char* name;
        // Points at one of the two shared byte strings so the cases need no copies.
        const std::string* bytes;
        const char* format;  // the start of TImageInfo::format, or the error after "NAME: "
    };
    const TCase cases[] = {
        {"a.png", &png, "PNG 8-bit palette"},
        {"b.PNG", &png, "PNG 8-bit palette"},
        {"c.Png", &png, "PNG 8-bit palette"},
        {"d.bmp", &bmp, "BMP 24-bit"},
        {"e", &bmp, "BMP 24-bit"},
        {"f.png.bmp", &bmp, "BMP 24-bit"},
        {"g.bmp", &png, "not a BMP file (bad signature)."},
        {"h.png", &bmp, "not a PNG file (bad signature)."},
        {"png", &png, "not a BMP file (bad signature)."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        test::WriteBytes(path, *c.bytes);
        TImageInfo info;
        const std::string error = ErrorOf([&] { (void)ReadImageFile(path, &info); });
        if (error == "(no error)") {
            // Only the start of the description is compared, since the rest depends on the file
            // decoded.
            EXPECT_EQ(info.format.rfind(c.format, 0), 0u) << info.format;
        } else {
            // On failure the whole message must be exactly the path, a colon and the reason.
            EXPECT_EQ(error, path + ": " + c.format);
        }
    }
}

// Failures that come before any decoding, except for the empty file, which reaches the BMP reader
// and is too short.
TEST(ImageFile, RefusesWhatIsNotAReadableFile) {
    test::TTempDir dir;
    const std::string missing = (dir.path() / "missing.png").string();
    EXPECT_EQ(ErrorOf([&] { (void)ReadImageFile(missing); }),
              missing + ": cannot read the file (No such file or directory).");
    const std::string folder = (dir.path() / "folder.bmp").string();
    std::filesystem::create_directory(folder);
    EXPECT_EQ(ErrorOf([&] { (void)ReadImageFile(folder); }), folder + ": not a regular file.");
    const std::string empty = (dir.path() / "empty.bmp").string();
    test::WriteBytes(empty, "");
    EXPECT_EQ(ErrorOf([&] { (void)ReadImageFile(empty); }), empty + ": not a BMP file (too short).");
    const std::string huge = (dir.path() / "huge.png").string();
    test::WriteBytes(huge, "");
    // One byte over 256 << 20 = 268435456, the size limit named in the message.
    std::filesystem::resize_file(huge, (std::uintmax_t{256} << 20) + 1);  // sparse: nothing is written
    EXPECT_EQ(ErrorOf([&] { (void)ReadImageFile(huge); }),
              huge + ": file too large for a picture (268435457 bytes, at most 268435456).");
}

TEST(ImageFile, WrittenPngReadsBackTheSame) {
    TImage image;
    image.width = 7;
    image.height = 5;
    // 35 = 7 x 5 pixels, one per position.
    for (std::uint32_t i = 0; i < 35; ++i) {
        // Every byte value turns up somewhere, transparent pixels keep their colour.
        image.pixels.push_back((i * 0x01020304u * 7) ^ (i % 3 == 0 ? 0 : 0xFF000000u));
    }
    test::TTempDir dir;
    const std::string path = (dir.path() / "shot.png").string();
    WritePngFile(path, image);
    TImageInfo info;
    const TImage back = ReadImageFile(path, &info);
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    // Compared exactly, so writing and reading back keep the colour bytes even where alpha is 0.
    EXPECT_TRUE(back.pixels == image.pixels);
    EXPECT_EQ(info.format, "PNG 8-bit RGBA");
}

TEST(ImageFile, WritingFailsWithAMessageNamingTheFile) {
    test::TTempDir dir;
    TImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0xFF0000FF, 0xFF00FF00};
    // The parent directories do not exist, so opening the file fails.
    const std::string nowhere = (dir.path() / "no" / "such" / "dir.png").string();
    EXPECT_EQ(ErrorOf([&] { WritePngFile(nowhere, image); }),
              nowhere + ": cannot write the file (No such file or directory).");

    const std::string path = (dir.path() / "bad.png").string();
    TImage empty;
    EXPECT_EQ(ErrorOf([&] { WritePngFile(path, empty); }),
              path + ": cannot write an empty or inconsistent picture (0 x 0, 0 pixels).");
    image.pixels.pop_back();
    EXPECT_EQ(ErrorOf([&] { WritePngFile(path, image); }),
              path + ": cannot write an empty or inconsistent picture (2 x 1, 1 pixels).");
    // Neither refused write leaves a file at path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace varno
