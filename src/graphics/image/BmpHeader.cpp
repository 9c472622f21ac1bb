// Reading and checking the headers of a BMP file: file header, the seven info-header
// variants, colour masks, palette and pixel-data position. No field is trusted.
#include "graphics/image/BmpHeader.h"

#include <bit>
#include <climits>

#include "graphics/image/Image.h"
#include "graphics/image/ImageFail.h"

namespace varno {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// The most pixels RLE data may stand for per byte of it. The codes themselves have no such
// limit (an end-of-picture code leaves the rest black), but writers end every row with a
// 2-byte code at least, which is 4096 pixels a byte for rows of 8192 pixels left empty.
// Above this, a file of a few bytes could make the reader allocate and clear 256 MiB.
constexpr std::int64_t kMaxRlePixelsPerByte = 4096;

// Compression codes of the info headers.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

bool HeaderKindOf(std::uint32_t size, EBmpHeaderKind& kind) {
    switch (size) {
    case 12: kind = EBmpHeaderKind::core; return true;
    case 16:
    case 64: kind = EBmpHeaderKind::os2v2; return true;
    case 40: kind = EBmpHeaderKind::info; return true;
    case 52: kind = EBmpHeaderKind::v2; return true;
    case 56: kind = EBmpHeaderKind::v3; return true;
    case 108: kind = EBmpHeaderKind::v4; return true;
    case 124: kind = EBmpHeaderKind::v5; return true;
    default: return false;
    }
}

TBmpChannel ChannelOf(std::uint32_t mask) {
    TBmpChannel channel;
    channel.mask = mask;
    if (mask != 0) {
        channel.shift = std::countr_zero(mask);
        channel.bits = std::bit_width(mask >> channel.shift);
    }
    return channel;
}

// Checks bits against the encoding; returns the reason when they do not go together.
const char* RefuseBits(int bits, EBmpEncoding encoding) {
    switch (encoding) {
    case EBmpEncoding::rgb:
        if (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) return nullptr;
        return "unsupported bit depth";
    case EBmpEncoding::rle8: return bits == 8 ? nullptr : "RLE8 compression needs 8 bits per pixel";
    case EBmpEncoding::rle4: return bits == 4 ? nullptr : "RLE4 compression needs 4 bits per pixel";
    case EBmpEncoding::bitfields:
        return bits == 16 || bits == 32 ? nullptr : "BITFIELDS compression needs 16 or 32 bits per pixel";
    }
    return "unsupported bit depth";
}

// Turns the compression code of an info header into an encoding, or fails.
EBmpEncoding EncodingOf(std::uint32_t compression, EBmpHeaderKind header, std::string_view name) {
    if (header == EBmpHeaderKind::os2v2 && compression > kBiRle4) {
        // OS/2 gives 3 and 4 to Huffman 1D and RLE24, which nobody writes any more.
        FailImage(name, "unsupported OS/2 BMP compression (" + std::to_string(compression) + ")");
    }
    switch (compression) {
    case kBiRgb: return EBmpEncoding::rgb;
    case kBiRle8: return EBmpEncoding::rle8;
    case kBiRle4: return EBmpEncoding::rle4;
    case kBiBitfields:
    case kBiAlphaBitfields: return EBmpEncoding::bitfields;
    case kBiJpeg: FailImage(name, "unsupported BMP compression (embedded JPEG)");
    case kBiPng: FailImage(name, "unsupported BMP compression (embedded PNG)");
    default: FailImage(name, "unsupported BMP compression (" + std::to_string(compression) + ")");
    }
}

}  // namespace

TBmpLayout ReadBmpLayout(std::span<const std::uint8_t> bytes, std::string_view name) {
    // 1. File header and the size of the info header.
    if (bytes.size() < kFileHeaderBytes + 4) FailImage(name, "not a BMP file (too short)");
    if (bytes[0] != 'B' || bytes[1] != 'M') FailImage(name, "not a BMP file (bad signature)");
    const std::uint32_t dataOffset = U32(bytes, 10);
    const std::uint32_t headerSize = U32(bytes, 14);
    TBmpLayout layout;
    if (!HeaderKindOf(headerSize, layout.header)) {
        FailImage(name, "unsupported BMP header (" + std::to_string(headerSize) + " bytes)");
    }
    if (bytes.size() < kFileHeaderBytes + headerSize) FailImage(name, "file ends inside the BMP header");

    // 2. Size, depth and compression. The OS/2 1.x header has 16-bit unsigned sizes and no
    // compression; the short OS/2 2.x header stops after the bit count.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    if (layout.header == EBmpHeaderKind::core) {
        width = U16(bytes, 18);
        height = U16(bytes, 20);
        layout.bits = U16(bytes, 24);
    } else {
        width = I32(bytes, 18);
        height = I32(bytes, 22);
        layout.bits = U16(bytes, 28);
        if (headerSize >= 40) {
            compression = U32(bytes, 30);
            colorsUsed = U32(bytes, 46);
        }
    }
    if (width <= 0 || height == 0 || height == INT_MIN) {
        FailImage(name, "bad picture size (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    }
    layout.topDown = height < 0;
    if (height < 0) height = -height;
    if (width * height > kMaxImagePixels) {
        FailImage(name, "picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels, at most " + std::to_string(kMaxImagePixels) + ")");
    }
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);

    layout.encoding = EncodingOf(compression, layout.header, name);
    layout.alphaBitfields = compression == kBiAlphaBitfields;
    if (layout.header == EBmpHeaderKind::core && layout.bits != 1 && layout.bits != 4 && layout.bits != 8 &&
        layout.bits != 24) {
        FailImage(name, "unsupported bit depth for an OS/2 1.x BMP (" + std::to_string(layout.bits) + ")");
    }
    if (const char* reason = RefuseBits(layout.bits, layout.encoding)) {
        FailImage(name, std::string(reason) + " (" + std::to_string(layout.bits) + " bits)");
    }
    const bool rle = layout.encoding == EBmpEncoding::rle8 || layout.encoding == EBmpEncoding::rle4;
    if (rle && layout.topDown) FailImage(name, "a compressed BMP cannot be top-down");

    // 3. Colour masks: inside v2 and later headers, else after a 40-byte header (three, or
    // four for ALPHABITFIELDS). Uncompressed 16 and 32 bits use the fixed 5-5-5 and 8-8-8.
    std::size_t afterHeader = kFileHeaderBytes + headerSize;
    if (layout.encoding == EBmpEncoding::bitfields) {
        const std::size_t masksAt = kFileHeaderBytes + 40;
        int maskCount = headerSize >= 56 ? 4 : 3;
        if (headerSize == 40) {
            maskCount = layout.alphaBitfields ? 4 : 3;
            afterHeader += static_cast<std::size_t>(maskCount) * 4;
            if (bytes.size() < afterHeader) FailImage(name, "file ends inside the colour masks");
        }
        layout.red = ChannelOf(U32(bytes, masksAt));
        layout.green = ChannelOf(U32(bytes, masksAt + 4));
        layout.blue = ChannelOf(U32(bytes, masksAt + 8));
        if (maskCount == 4) layout.alpha = ChannelOf(U32(bytes, masksAt + 12));
    } else if (layout.bits == 16) {
        layout.red = ChannelOf(0x7C00);
        layout.green = ChannelOf(0x03E0);
        layout.blue = ChannelOf(0x001F);
    } else if (layout.bits == 32) {
        layout.red = ChannelOf(0xFF0000);
        layout.green = ChannelOf(0x00FF00);
        layout.blue = ChannelOf(0x0000FF);
    }

    // 4. Where the pixels start: after the headers and masks, within the file.
    if (dataOffset < afterHeader || dataOffset > bytes.size()) {
        FailImage(name, "bad pixel data offset (" + std::to_string(dataOffset) + ")");
    }
    layout.dataOffset = dataOffset;

    // 5. The palette lies between the headers and the pixels. It may be shorter than 2^bits
    // (the colour count says so, or the pixel data starts sooner): missing entries are black.
    layout.paletteOffset = afterHeader;
    layout.paletteEntryBytes = layout.header == EBmpHeaderKind::core ? 3 : 4;
    if (layout.bits <= 8) {
        const std::int64_t full = std::int64_t{1} << layout.bits;
        const std::int64_t wanted = colorsUsed != 0 && colorsUsed < full ? std::int64_t{colorsUsed} : full;
        const std::int64_t fit = static_cast<std::int64_t>(dataOffset - afterHeader) / layout.paletteEntryBytes;
        layout.paletteCount = static_cast<int>(wanted < fit ? wanted : fit);
    }

    // 6. Uncompressed rows are 4-byte aligned; every row must be there, though the last may
    // lack its padding. Compressed data is checked while it is decoded, but a few bytes
    // claiming a huge picture are refused before it is allocated (see kMaxRlePixelsPerByte).
    const std::int64_t present = static_cast<std::int64_t>(bytes.size() - dataOffset);
    if (rle && width * height > present * kMaxRlePixelsPerByte) {
        FailImage(name, "compressed pixel data too short (" + std::to_string(present) + " bytes for " +
                            std::to_string(width) + " x " + std::to_string(height) + " pixels)");
    }
    if (!rle) {
        const std::int64_t rowBits = width * layout.bits;
        layout.stride = (rowBits + 31) / 32 * 4;
        const std::int64_t needed = layout.stride * (height - 1) + (rowBits + 7) / 8;
        if (present < needed) {
            FailImage(name, "pixel data cut short (" + std::to_string(present) + " bytes, the picture needs " +
                                std::to_string(needed) + ")");
        }
    }
    return layout;
}

std::string DescribeBmp(const TBmpLayout& layout) {
    std::string text = "BMP " + std::to_string(layout.bits) + "-bit ";
    switch (layout.encoding) {
    case EBmpEncoding::rgb: break;
    case EBmpEncoding::rle8: text += "RLE8 "; break;
    case EBmpEncoding::rle4: text += "RLE4 "; break;
    case EBmpEncoding::bitfields: text += layout.alphaBitfields ? "ALPHABITFIELDS " : "BITFIELDS "; break;
    }
    text += layout.topDown ? "top-down" : "bottom-up";
    if (layout.bits <= 8) text += ", " + std::to_string(layout.paletteCount) + " colours";
    if (layout.alpha.mask != 0) text += ", alpha";
    switch (layout.header) {
    case EBmpHeaderKind::core: text += ", OS/2 1.x header"; break;
    case EBmpHeaderKind::os2v2: text += ", OS/2 2.x header"; break;
    case EBmpHeaderKind::info: break;
    case EBmpHeaderKind::v2: text += ", v2 header"; break;
    case EBmpHeaderKind::v3: text += ", v3 header"; break;
    case EBmpHeaderKind::v4: text += ", v4 header"; break;
    case EBmpHeaderKind::v5: text += ", v5 header"; break;
    }
    return text;
}

}  // namespace varno
