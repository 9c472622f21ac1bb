// Pixel geometry and colours of the game screen: points, rectangles, sizes, 0x00BBGGRR colours.
#pragma once

#include <cstdint>

namespace varno {

// A colour as scripts write it: 0x00BBGGRR (red in the low byte). 0xFFFFFF is white.
using TColor = std::uint32_t;

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose right column and bottom row are outside it. Corners are kept as
// given: a rectangle with right < left or bottom < top covers nothing.
struct TRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace varno
