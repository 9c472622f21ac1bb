// Reading pictures: PNG through libpng, BMP by our own reader, chosen by the file name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/image/Image.h"

namespace varno {

// What a reader found in a file besides the pixels, for people who ask (varno-asset).
struct TImageInfo {
    std::string format;  // e.g. "PNG 8-bit palette, interlaced", "BMP 24-bit bottom-up"
};

// Decodes a whole file's bytes. name is used only in messages. Both readers trust no
// header field: sizes, offsets, counts and runs are checked against the bytes given and
// against kMaxImagePixels, and anything broken raises EImageError naming the file.
// PNG: every colour type and bit depth, palettes, tRNS, Adam7; gamma and colour chunks are
// not applied (raw samples); 16-bit samples keep their high byte; grey below 8 bits is
// stretched to 0..255. Nothing after the image data is read (a missing IEND is accepted).
TImage DecodePng(std::span<const std::uint8_t> bytes, std::string_view name, TImageInfo* info = nullptr);
// BMP: 1/2/4/8/16/24/32 bits, RLE4/RLE8, BITFIELDS, OS/2 and v4/v5 headers, top-down and
// bottom-up, short palettes. Pixels are opaque unless a 16- or 32-bit BITFIELDS file has an
// alpha mask (an alpha that is 0 in every pixel counts as none). Palette indices beyond a
// short palette, and RLE pixels that no code writes, are opaque black; RLE runs and moves
// past the row or the picture are clipped. RLE data of less than one byte per 4096 pixels is
// refused before the picture is allocated.
TImage DecodeBmp(std::span<const std::uint8_t> bytes, std::string_view name, TImageInfo* info = nullptr);

// Reads the file at path (a host path, already resolved): a name ending in ".png" in any
// letter case is decoded as PNG, anything else as BMP. Raises EImageError naming the file
// when it cannot be opened or read as a picture.
TImage ReadImageFile(const std::string& path, TImageInfo* info = nullptr);

// Writes image as an 8-bit RGBA PNG file (screenshots, test output). Raises EImageError
// naming the file when it cannot be written.
void WritePngFile(const std::string& path, const TImage& image);

}  // namespace varno
