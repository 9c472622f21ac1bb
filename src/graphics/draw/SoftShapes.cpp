// The software canvas's shapes: filled rectangles, lines and filled polygons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/draw/SoftCanvas.h"

namespace varno {

void TSoftCanvas::fillRect(TRect rect, TColor color) {
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min(rect.right, m_pixels.width);
    const std::int32_t bottom = std::min(rect.bottom, m_pixels.height);
    if (right <= left || bottom <= top) return;
    const std::uint32_t p = 0xFF000000u | (color & 0xFFFFFFu);
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint32_t* row = &m_pixels.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pixels.width)];
        std::fill(row + left, row + right, p);
    }
}

namespace {

// a + k·d/steps rounded to the nearest integer (halves away from a), exact in 64 bits.
// Coordinates span 2^32 and so do steps: products need 128 bits.
using TWide = __int128;

std::int64_t Along(std::int64_t a, std::int64_t d, std::int64_t k, std::int64_t steps) {
    const TWide twice = TWide{2} * k * d;
    const TWide half = twice >= 0 ? (twice + steps) / (TWide{2} * steps) : -((-twice + steps) / (TWide{2} * steps));
    return a + static_cast<std::int64_t>(half);
}

// Narrows [from, to] to the steps k at which a + k·d/steps can lie in [0, size), with a
// step to spare at either end for rounding.
void ClipSteps(std::int64_t a, std::int64_t d, std::int64_t size, std::int64_t steps, std::int64_t& from,
               std::int64_t& to) {
    if (d == 0) {
        if (a < 0 || a >= size) to = from - 1;
        return;
    }
    std::int64_t k0 = static_cast<std::int64_t>(TWide{0 - a} * steps / d);
    std::int64_t k1 = static_cast<std::int64_t>(TWide{size - a} * steps / d);
    if (k0 > k1) std::swap(k0, k1);
    from = std::max(from, k0 - 1);
    to = std::min(to, k1 + 1);
}

}  // namespace

// The line from a towards b, one pixel per step along the longer axis, b itself left out
// (as a pen's line-to does). Only the steps that can reach the canvas are walked, so a line
// of any length costs no more than the canvas is wide.
void TSoftCanvas::drawLine(TPoint a, TPoint b, TColor color) {
    const std::int64_t dx = std::int64_t{b.x} - a.x;
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    const std::int64_t steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) return;
    std::int64_t from = 0;
    std::int64_t to = steps - 1;
    ClipSteps(a.x, dx, m_pixels.width, steps, from, to);
    ClipSteps(a.y, dy, m_pixels.height, steps, from, to);
    for (std::int64_t k = from; k <= to; ++k) {
        const std::int64_t x = Along(a.x, dx, k, steps);
        const std::int64_t y = Along(a.y, dy, k, steps);
        if (x >= 0 && y >= 0 && x < m_pixels.width && y < m_pixels.height) {
            plot(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), color);
        }
    }
}

// The inside by the even-odd rule, sampled at pixel centres, then the outline with the
// same colour (a pen and a brush of one colour).
void TSoftCanvas::fillPolygon(std::span<const TPoint> points, TColor color) {
    if (points.empty()) return;
    std::int32_t minY = points[0].y;
    std::int32_t maxY = points[0].y;
    for (const TPoint& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    minY = std::max(minY, 0);
    maxY = std::min(maxY, m_pixels.height);
    std::vector<double> crossings;
    for (std::int32_t y = minY; y < maxY; ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint& p = points[i];
            const TPoint& q = points[(i + 1) % points.size()];
            if (p.y == q.y) continue;
            const double lo = std::min(p.y, q.y);
            const double hi = std::max(p.y, q.y);
            if (centre < lo || centre >= hi) continue;
            crossings.push_back(p.x + (centre - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double from = std::ceil(crossings[i] - 0.5);
            const double to = std::ceil(crossings[i + 1] - 0.5);
            fillRect({static_cast<std::int32_t>(std::max(from, -1.0)), y,
                      static_cast<std::int32_t>(std::min(to, static_cast<double>(m_pixels.width) + 1)), y + 1},
                     color);
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const TPoint& q = points[(i + 1) % points.size()];
        drawLine(p, q, color);
        plot(q.x, q.y, color);
    }
}

}  // namespace varno
