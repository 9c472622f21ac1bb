// Fuzzes the BMP reader: whatever the bytes, decoding ends with a picture whose pixel count
// matches its size, or with EImageError; any other exception or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "graphics/image/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    try {
        TImageInfo info;
        const TImage image = DecodeBmp(std::span(data, size), "fuzz.bmp", &info);
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
            info.format.empty()) {
            std::abort();
        }
    } catch (const EImageError&) {
    }
    return 0;
}
