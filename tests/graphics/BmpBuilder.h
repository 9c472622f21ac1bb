// Builds BMP files in memory for the reader's tests: any header variant, palette, masks and
// pixel data, with every field settable to a lie.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace varno::test {

// One BMP file's fields. Sizes and offsets left unset are computed to be right.
struct TBmpSpec {
    std::uint32_t headerSize = 40;  // 12 (OS/2 1.x), 16 or 64 (OS/2 2.x), 40, 52, 56, 108, 124
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top-down
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, written as B, G, R (, 0)
    std::optional<std::uint32_t> colorsUsed;  // unset: palette.size() (0 when that is 2^bits)
    std::vector<std::uint32_t> masks;  // R, G, B (, A): after a 40-byte header, else inside it
    std::vector<std::uint8_t> data;    // the pixel data as stored
    std::optional<std::uint32_t> dataOffset;  // the field only: the pixels follow the palette, or this
                                              // offset when it lies further on
};

inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> BuildBmp(const TBmpSpec& spec) {
    const bool core = spec.headerSize == 12;
    const bool masksAfter = spec.headerSize == 40 && !spec.masks.empty();
    const std::size_t headerEnd = 14 + spec.headerSize + (masksAfter ? spec.masks.size() * 4 : 0);
    const std::size_t entry = core ? 3 : 4;
    const std::size_t paletteEnd = headerEnd + spec.palette.size() * entry;
    const std::size_t dataOffset = spec.dataOffset.value_or(static_cast<std::uint32_t>(paletteEnd));

    std::vector<std::uint8_t> out(paletteEnd, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 10, static_cast<std::uint32_t>(dataOffset));
    Put32(out, 14, spec.headerSize);
    if (core) {
        Put16(out, 18, static_cast<std::uint32_t>(spec.width));
        Put16(out, 20, static_cast<std::uint32_t>(spec.height));
        Put16(out, 22, 1);
        Put16(out, 24, spec.bits);
    } else {
        Put32(out, 18, static_cast<std::uint32_t>(spec.width));
        Put32(out, 22, static_cast<std::uint32_t>(spec.height));
        Put16(out, 26, 1);
        Put16(out, 28, spec.bits);
        if (spec.headerSize >= 40) {
            Put32(out, 30, spec.compression);
            Put32(out, 34, static_cast<std::uint32_t>(spec.data.size()));
            const bool full = spec.bits <= 8 && spec.palette.size() == (std::size_t{1} << spec.bits);
            Put32(out, 46, spec.colorsUsed.value_or(full ? 0 : static_cast<std::uint32_t>(spec.palette.size())));
        }
    }
    for (std::size_t i = 0; i < spec.masks.size(); ++i) {
        if (masksAfter || 14 + 40 + i * 4 + 4 <= 14 + spec.headerSize) Put32(out, 14 + 40 + i * 4, spec.masks[i]);
    }
    for (std::size_t i = 0; i < spec.palette.size(); ++i) {
        const std::size_t at = headerEnd + i * entry;
        out[at] = static_cast<std::uint8_t>(spec.palette[i]);
        out[at + 1] = static_cast<std::uint8_t>(spec.palette[i] >> 8);
        out[at + 2] = static_cast<std::uint8_t>(spec.palette[i] >> 16);
    }
    if (dataOffset > out.size()) out.resize(dataOffset);  // a gap before the pixels
    out.insert(out.end(), spec.data.begin(), spec.data.end());
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Packs values (rows in file order, width values each, bits wide) into rows padded to
// 4 bytes, low-order bytes first for values above 8 bits, high bits first below.
inline std::vector<std::uint8_t> PackRows(const std::vector<std::uint32_t>& values, std::int32_t width, int bits) {
    const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    const std::size_t rows = values.size() / static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(stride * rows, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint32_t v = values[r * static_cast<std::size_t>(width) + x];
            const std::size_t bit = x * static_cast<std::size_t>(bits);
            if (bits < 8) {
                out[r * stride + bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - static_cast<int>(bit % 8)));
            } else {
                for (int b = 0; b < bits / 8; ++b) {
                    out[r * stride + bit / 8 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
                }
            }
        }
    }
    return out;
}

}  // namespace varno::test
