// Golden-picture comparison with actual and diff pictures written on a mismatch.
#include "support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "graphics/image/ImageFile.h"
#include "support/TestSupport.h"

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// A dimmed copy of golden with every pixel that differs from actual in red.
TImage DiffPicture(const TImage& golden, const TImage& actual) {
    TImage diff;
    // The diff takes the larger width and the larger height, so pixels that lie in only one of the
    // two pictures also count as differing.
    diff.width = std::max(golden.width, actual.width);
    diff.height = std::max(golden.height, actual.height);
    diff.pixels.assign(static_cast<std::size_t>(diff.width) * static_cast<std::size_t>(diff.height), 0xFF000000u);
    for (std::int32_t y = 0; y < diff.height; ++y) {
        for (std::int32_t x = 0; x < diff.width; ++x) {
            const bool inGolden = x < golden.width && y < golden.height;
            const bool inActual = x < actual.width && y < actual.height;
            std::uint32_t& out = diff.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(diff.width) +
                                             static_cast<std::size_t>(x)];
            if (inGolden && inActual && golden.at(x, y) == actual.at(x, y)) {
                const std::uint32_t p = golden.at(x, y);
                // Shifting right by 2 and masking each byte with 0x3F keeps a quarter of every
                // colour channel without bits leaking from the neighbour. For example, 0xFFC08040
                // becomes 0xFF302010.
                out = 0xFF000000u | ((p >> 2) & 0x3F3F3Fu);
            } else {
                out = 0xFF0000FFu;
            }
        }
    }
    return diff;
}

}  // namespace

void ExpectMatchesGolden(const TImage& image, const std::string& name) {
    ExpectMatchesGolden(image, name, "graphics/golden");
}

void ExpectMatchesGolden(const TImage& image, const std::string& name, const std::string& folder) {
    const fs::path golden = DataPath(folder + "/" + name + ".png");
    const char* update = std::getenv("VARNO_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the golden file; the test then passes without comparing.
    // Any other value compares as usual.
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        WritePngFile(golden.string(), image);
        return;
    }
    TImage expected;
    bool readable = true;
    // A missing or unreadable golden file throws EVarno. It is treated as a mismatch, so the
    // actual picture is still written.
    try {
        expected = ReadImageFile(golden.string());
    } catch (const EVarno&) {
        readable = false;
    }
    // Sizes are checked as well as pixels because equal pixel vectors can hold different shapes,
    // such as 4x2 and 2x4.
    const bool same = readable && expected.width == image.width && expected.height == image.height &&
                      expected.pixels == image.pixels;
    if (same) return;
    const fs::path out = fs::path(VARNO_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    WritePngFile((out / (name + ".actual.png")).string(), image);
    // A diff needs the golden picture, so only the actual picture is written when the golden file
    // could not be read.
    if (readable) WritePngFile((out / (name + ".diff.png")).string(), DiffPicture(expected, image));
    ADD_FAILURE() << "the picture " << name << " differs from " << golden << (readable ? "" : " (missing)")
                  << "; see " << (out / (name + ".actual.png")) << (readable ? " and the .diff.png beside it" : "")
                  << " (VARNO_UPDATE_GOLDEN=1 rewrites the golden file)";
}

}  // namespace varno::test
