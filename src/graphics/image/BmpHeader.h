// The checked layout of a BMP file: what its headers say, once every field has been verified.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varno {

// How the pixel data is stored.
enum class EBmpEncoding { rgb, rle8, rle4, bitfields };

// The header variants the reader accepts, by their size in bytes.
enum class EBmpHeaderKind { core, os2v2, info, v2, v3, v4, v5 };

// One colour channel of a 16- or 32-bit pixel: its mask, where it starts and how many bits
// it spans (holes in a mask are read as part of the span).
struct TBmpChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// What DecodeBmp needs, every value checked against the file's bytes and the size limit.
struct TBmpLayout {
    EBmpHeaderKind header = EBmpHeaderKind::info;
    std::int32_t width = 0;   // > 0
    std::int32_t height = 0;  // > 0; width * height <= kMaxImagePixels
    bool topDown = false;
    int bits = 0;  // 1, 2, 4, 8, 16, 24 or 32
    EBmpEncoding encoding = EBmpEncoding::rgb;
    bool alphaBitfields = false;  // the ALPHABITFIELDS compression code
    TBmpChannel red, green, blue, alpha;  // 16 and 32 bits (alpha.mask 0: opaque)
    std::size_t paletteOffset = 0;        // file offset of the first palette entry
    int paletteEntryBytes = 4;            // 3 in files with the OS/2 1.x header
    int paletteCount = 0;                 // entries present, at most 2^bits (0 above 8 bits)
    std::size_t dataOffset = 0;           // file offset of the pixel data, <= file size
    // Uncompressed data: bytes per row in the file (rows padded to 4 bytes); the data
    // present is checked to hold every row (the last one may lack its padding).
    std::int64_t stride = 0;
};

// Reads and checks the headers of bytes; raises EImageError naming the file (name) for
// anything that is not a BMP the reader handles or that does not fit the bytes given.
TBmpLayout ReadBmpLayout(std::span<const std::uint8_t> bytes, std::string_view name);

// "BMP 8-bit RLE8 bottom-up, 256 colours, v5 header": the layout in words, for TImageInfo.
std::string DescribeBmp(const TBmpLayout& layout);

}  // namespace varno
