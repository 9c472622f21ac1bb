// Decoding BMP pixels (palette, 16/24/32-bit, bit fields, RLE8 and RLE4) into 8-bit RGBA.
#include <array>

#include "graphics/image/BmpHeader.h"
#include "graphics/image/ImageFail.h"
#include "graphics/image/ImageFile.h"

namespace varno {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kOpaqueBlack = kOpaque;

constexpr std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Every index a pixel of up to 8 bits can hold; entries the file does not give stay black,
// so an index beyond a short palette reads black.
using TPalette = std::array<std::uint32_t, 256>;

TPalette ReadPalette(std::span<const std::uint8_t> bytes, const TBmpLayout& layout) {
    TPalette palette;
    palette.fill(kOpaqueBlack);
    for (int i = 0; i < layout.paletteCount; ++i) {
        const std::size_t at = layout.paletteOffset + static_cast<std::size_t>(i) * layout.paletteEntryBytes;
        palette[static_cast<std::size_t>(i)] = Rgba(bytes[at + 2], bytes[at + 1], bytes[at], 255);
    }
    return palette;
}

// A channel's value scaled to 0..255: wider channels keep their high bits, narrower ones
// are stretched so that all ones give 255.
std::uint32_t Sample(std::uint32_t pixel, const TBmpChannel& channel) {
    if (channel.bits == 0) return 0;
    const std::uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.bits >= 8) return value >> (channel.bits - 8);
    const std::uint32_t max = (1u << channel.bits) - 1;
    return (value * 255 + max / 2) / max;
}

// Where file row r (rows in file order) goes in the picture.
std::int32_t PictureRow(const TBmpLayout& layout, std::int32_t r) {
    return layout.topDown ? r : layout.height - 1 - r;
}

void DecodeIndexedRows(std::span<const std::uint8_t> bytes, const TBmpLayout& layout, const TPalette& palette,
                       TImage& image) {
    const int bits = layout.bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t r = 0; r < layout.height; ++r) {
        const std::uint8_t* row = bytes.data() + layout.dataOffset + static_cast<std::size_t>(r) * layout.stride;
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(PictureRow(layout, r)) * layout.width;
        for (std::int32_t x = 0; x < layout.width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            // Pixels fill each byte from its high bits down.
            const unsigned index = (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & mask;
            out[x] = palette[index];
        }
    }
}

// 16, 24 and 32 bits per pixel. Returns whether any pixel had a non-zero alpha.
bool DecodeDirectRows(std::span<const std::uint8_t> bytes, const TBmpLayout& layout, TImage& image) {
    const bool withAlpha = layout.alpha.mask != 0;
    bool anyAlpha = false;
    for (std::int32_t r = 0; r < layout.height; ++r) {
        const std::uint8_t* row = bytes.data() + layout.dataOffset + static_cast<std::size_t>(r) * layout.stride;
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(PictureRow(layout, r)) * layout.width;
        for (std::int32_t x = 0; x < layout.width; ++x) {
            if (layout.bits == 24) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
                out[x] = Rgba(p[2], p[1], p[0], 255);
                continue;
            }
            std::uint32_t word = 0;
            if (layout.bits == 16) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 2;
                word = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
            } else {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
                word = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                       (std::uint32_t{p[3]} << 24);
            }
            const std::uint32_t a = withAlpha ? Sample(word, layout.alpha) : 255;
            anyAlpha = anyAlpha || a != 0;
            out[x] = Rgba(Sample(word, layout.red), Sample(word, layout.green), Sample(word, layout.blue), a);
        }
    }
    return anyAlpha;
}

// Decodes RLE8 or RLE4 data. Runs and deltas that go past the row or the picture are
// clipped; pixels no code writes stay opaque black. The data may end in or after the last
// row without an end-of-row or end-of-picture code; ending sooner, or inside a code, is an
// error.
void DecodeRle(std::span<const std::uint8_t> bytes, const TBmpLayout& layout, const TPalette& palette,
               TImage& image, std::string_view name) {
    const bool four = layout.encoding == EBmpEncoding::rle4;
    const std::uint8_t* p = bytes.data() + layout.dataOffset;
    const std::uint8_t* const end = bytes.data() + bytes.size();
    std::int64_t x = 0;
    std::int64_t y = 0;  // file rows, bottom row first
    // Callers keep x within the row; the loop keeps y within the picture.
    auto put = [&](unsigned index) {
        const std::size_t row = static_cast<std::size_t>(layout.height - 1 - y);
        image.pixels[row * static_cast<std::size_t>(layout.width) + static_cast<std::size_t>(x)] = palette[index];
        ++x;
    };
    while (y < layout.height) {
        if (end - p < 2) {
            if (y == layout.height - 1) break;
            FailImage(name, "compressed pixel data cut short");
        }
        const unsigned count = p[0];
        const unsigned value = p[1];
        p += 2;
        if (count > 0) {
            // A run: count pixels of one index (RLE4: two indices taking turns). Pixels past
            // the row's end are dropped.
            for (unsigned i = 0; i < count && x < layout.width; ++i) {
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            }
            continue;
        }
        if (value == 0) {  // end of row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            if (end - p < 2) FailImage(name, "compressed pixel data cut short");
            x += p[0];
            y += p[1];
            p += 2;
        } else {  // value literal pixels, padded to an even number of bytes
            const std::size_t dataBytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (dataBytes + 1) & ~std::size_t{1};
            if (static_cast<std::size_t>(end - p) < dataBytes) FailImage(name, "compressed pixel data cut short");
            for (unsigned i = 0; i < value && x < layout.width; ++i) {
                put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            }
            // The final padding byte may be missing at the very end of the file.
            p += padded <= static_cast<std::size_t>(end - p) ? padded : dataBytes;
        }
    }
}

}  // namespace

TImage DecodeBmp(std::span<const std::uint8_t> bytes, std::string_view name, TImageInfo* info) {
    const TBmpLayout layout = ReadBmpLayout(bytes, name);
    TImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.pixels.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height),
                        kOpaqueBlack);
    if (layout.bits <= 8) {
        const TPalette palette = ReadPalette(bytes, layout);
        if (layout.encoding == EBmpEncoding::rgb) {
            DecodeIndexedRows(bytes, layout, palette, image);
        } else {
            DecodeRle(bytes, layout, palette, image, name);
        }
    } else if (!DecodeDirectRows(bytes, layout, image) && layout.alpha.mask != 0) {
        // An alpha mask whose values are all zero would make the whole picture invisible;
        // writers that fill the channel with nothing mean an opaque picture.
        for (std::uint32_t& pixel : image.pixels) pixel |= kOpaque;
    }
    if (info) info->format = DescribeBmp(layout);
    return image;
}

}  // namespace varno
