// The software canvas's blits: plain, mirrored, with alpha, and scaled and turned.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/draw/ImageSurface.h"
#include "graphics/draw/SoftCanvas.h"

namespace varno {

// Opacity 255 leaves each pixel's own alpha as the blend weight.
void TSoftCanvas::blit(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror) {
    copyRows(image, src, x, y, mirror, 255);
}

void TSoftCanvas::blitAlpha(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, std::int32_t alpha) {
    if (alpha <= 0) return;
    copyRows(image, src, x, y, false, static_cast<std::uint32_t>(std::min(alpha, 255)));
}

void TSoftCanvas::copyRows(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror,
                           std::uint32_t opacity) {
    // Kept unclipped so the destination can be shifted after clipping. A source asked as left −3,
    // right 10 on an image 8 wide clips to 0..8, which moves x by 3 unmirrored and by 10 − 8 = 2
    // mirrored.
    const TRect asked = src;
    if (!clipSource(image, src)) return;
    // Where the clipped source lands: clipping the left of a mirrored source moves its
    // right end on the screen.
    x += mirror ? asked.right - src.right : src.left - asked.left;
    y += src.top - asked.top;
    const TImageSurface& surface = SoftSurface(image);
    const TImage& pixels = surface.image();
    const std::int32_t w = src.width();
    // Source columns x0..x1 and rows y0..y1 are the ones that land on the canvas; at x = −5,
    // drawing starts at column 5.
    const std::int32_t x0 = std::max(0, -x);
    const std::int32_t x1 = std::min(w, m_pixels.width - x);
    const std::int32_t y0 = std::max(0, -y);
    const std::int32_t y1 = std::min(src.height(), m_pixels.height - y);
    for (std::int32_t j = y0; j < y1; ++j) {
        const std::uint32_t* row = &pixels.pixels[static_cast<std::size_t>(src.top + j) *
                                                  static_cast<std::size_t>(pixels.width)];
        std::uint32_t* out = &m_pixels.pixels[static_cast<std::size_t>(y + j) * static_cast<std::size_t>(m_pixels.width) +
                                              static_cast<std::size_t>(x)];
        for (std::int32_t i = x0; i < x1; ++i) {
            // Mirrored, destination column i takes source column right − 1 − i, so i = 0 reads the
            // last column.
            const std::uint32_t p = row[mirror ? src.right - 1 - i : src.left + i];
            if (surface.transparent(p)) continue;
            // The pixel's alpha is scaled by opacity: alpha 200 at opacity 128 gives 25600 / 255 =
            // 100.
            const std::uint32_t a = opacity == 255 ? p >> 24 : (p >> 24) * opacity / 255;
            // Full coverage is written straight with alpha forced to 255. Anything less goes
            // through blend, which leaves the pixel alone at 0.
            if (a >= 255) {
                out[i] = p | 0xFF000000u;
            } else {
                blend(x + i, y + j, p, a);
            }
        }
    }
}

void TSoftCanvas::blitRotated(IImageSurface& image, TRect src, std::int32_t cx, std::int32_t cy, std::int32_t width,
                              std::int32_t height, std::int32_t angle256, std::int32_t alpha) {
    if (alpha <= 0 || width == 0 || height == 0) return;
    if (!clipSource(image, src)) return;
    const std::uint32_t opacity = static_cast<std::uint32_t>(std::min(alpha, 255));
    const TImageSurface& surface = SoftSurface(image);
    const TImage& pixels = surface.image();
    const std::int32_t absW = std::abs(width);
    const std::int32_t absH = std::abs(height);
    // The unturned picture would start at (cx - w/2, cy - h/2) as a plain blit does, so the
    // centre of a picture of odd size is half a pixel right of and below (cx, cy).
    const double centreX = (cx - absW / 2) + absW / 2.0;
    const double centreY = (cy - absH / 2) + absH / 2.0;
    // Only the low eight bits count, so 256 is no turn and −64 becomes 192, three quarters of a
    // turn.
    const double theta = (angle256 & 255) * (2.0 * std::numbers::pi / 256.0);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // These are the half extents of the turned picture's bounding box, which limits the pixels
    // visited. At a quarter turn, reachX is absH / 2.
    const double reachX = std::abs(absW / 2.0 * c) + std::abs(absH / 2.0 * s);
    const double reachY = std::abs(absW / 2.0 * s) + std::abs(absH / 2.0 * c);
    const std::int32_t left = std::max(0, static_cast<std::int32_t>(std::floor(centreX - reachX)));
    const std::int32_t right = std::min(m_pixels.width, static_cast<std::int32_t>(std::ceil(centreX + reachX)));
    const std::int32_t top = std::max(0, static_cast<std::int32_t>(std::floor(centreY - reachY)));
    const std::int32_t bottom = std::min(m_pixels.height, static_cast<std::int32_t>(std::ceil(centreY + reachY)));
    const double sw = src.width();
    const double sh = src.height();
    // Each canvas pixel centre in the box is mapped back into the source, so the turned picture
    // has no gaps.
    for (std::int32_t py = top; py < bottom; ++py) {
        const double v = py + 0.5 - centreY;
        for (std::int32_t px = left; px < right; ++px) {
            const double u = px + 0.5 - centreX;
            // Turn the screen point back by the angle; a negative size mirrors.
            const double fx = (u * c + v * s) / width + 0.5;
            // fx and fy run over [0, 1) across the source. Dividing by a negative size reverses
            // that direction, which mirrors the picture.
            const double fy = (-u * s + v * c) / height + 0.5;
            if (fx < 0.0 || fx >= 1.0 || fy < 0.0 || fy >= 1.0) continue;
            // The min keeps the sample inside src even if the product reaches its width.
            const std::int32_t sx = src.left + std::min(static_cast<std::int32_t>(fx * sw), src.width() - 1);
            const std::int32_t sy = src.top + std::min(static_cast<std::int32_t>(fy * sh), src.height() - 1);
            const std::uint32_t p = pixels.at(sx, sy);
            if (surface.transparent(p)) continue;
            // Always blended, with alpha scaled as in copyRows; blend writes the pixel opaque when
            // that reaches 255.
            blend(px, py, p, (p >> 24) * opacity / 255);
        }
    }
}

}  // namespace varno
