// TImage: a decoded picture, 8-bit RGBA, top row first; EImageError for files that are not one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Error.h"
#include "graphics/Geometry.h"

namespace varno {

// Raised for a file that cannot be read as a picture; the text names the file and says
// what is wrong with it.
class EImageError : public EVarno {
public:
    explicit EImageError(const std::string& message) : EVarno(message) {}
};

// The most pixels one picture may have (width × height); larger ones are refused before
// anything is allocated for them.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;  // 8192 × 8192

// Pixels are 32-bit words 0xAABBGGRR (R, G, B, A in memory on this little-endian host),
// so pixel & 0xFFFFFF is the colour as scripts write it. Pictures without alpha are opaque
// (A = 255).
struct TImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, rows top first

    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    TColor colorAt(std::int32_t x, std::int32_t y) const { return at(x, y) & 0xFFFFFFu; }
};

}  // namespace varno
