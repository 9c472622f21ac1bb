// Line, rectangle and polygon sprites: drawing in one colour, and their hit boxes.
#include "graphics/sprite/ShapeSprites.h"

#include <algorithm>

namespace varno {
namespace {

// Puts two points in order as a box, smaller coordinates first: (5, 8) and (2, 10) give (2, 8, 5,
// 10), whichever point comes first.
TRect Spanned(TPoint a, TPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void TLineSprite::Draw(ICanvas& canvas) { canvas.drawLine({m_x, m_y}, m_end, m_color); }

TRect TLineSprite::GetBounds(ICanvas&) { return Spanned({m_x, m_y}, m_end); }

// The corner goes to fillRect as given, unlike in GetBounds, so a corner left of or above (x, y)
// fills nothing yet still has a hit box.
void TRectSprite::Draw(ICanvas& canvas) { canvas.fillRect({m_x, m_y, m_corner.x, m_corner.y}, m_color); }

TRect TRectSprite::GetBounds(ICanvas&) { return Spanned({m_x, m_y}, m_corner); }

void TPolygonSprite::Draw(ICanvas& canvas) {
    if (!m_points.empty()) canvas.fillPolygon(m_points, m_color);
}

TRect TPolygonSprite::GetBounds(ICanvas&) {
    // Sums are taken in 64 bits and wrapped, so anchors near the 32-bit limits cannot overflow; an
    // anchor at (0, 0) gives (-10, -10, 10, 10).
    return {Wrap32(std::int64_t{m_x} - 10), Wrap32(std::int64_t{m_y} - 10), Wrap32(std::int64_t{m_x} + 10),
            Wrap32(std::int64_t{m_y} + 10)};
}

}  // namespace varno
