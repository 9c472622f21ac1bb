// Fuzzes the PNG reader: whatever the bytes, decoding ends with a picture whose pixel count
// matches its size, or with EImageError; any other exception or a crash is a finding. Each
// input is decoded as given and once more with every chunk's CRC made right, so that
// mutated headers and chunks get past the CRC check to the code behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "graphics/image/ImageFile.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Rewrites the CRC of every whole chunk after the signature; returns whether any changed.
bool FixCrcs(std::vector<std::uint8_t>& bytes) {
    bool changed = false;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                     std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const std::uint32_t crc = Crc32(bytes.data() + at + 4, length + 4);
        std::uint8_t* out = bytes.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
            changed = changed || out[i] != byte;
            out[i] = byte;
        }
        at += 12 + length;
    }
    return changed;
}

void Decode(std::span<const std::uint8_t> bytes) {
    using namespace varno;
    try {
        TImageInfo info;
        const TImage image = DecodePng(bytes, "fuzz.png", &info);
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
            info.format.empty()) {
            std::abort();
        }
    } catch (const EImageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(std::span(data, size));
    std::vector<std::uint8_t> fixed(data, data + size);
    if (FixCrcs(fixed)) Decode(fixed);
    return 0;
}
