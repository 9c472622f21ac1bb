// The software canvas: the buffer, blending one pixel, and text through the font rasteriser.
#include "graphics/draw/SoftCanvas.h"

#include <algorithm>

#include "graphics/draw/ImageSurface.h"

namespace varno {

// The surface holds its own copy of image, since TImageSurface takes the image by value.
std::unique_ptr<IImageSurface> MakeImageSurface(const TImage& image) { return std::make_unique<TImageSurface>(image); }

TImageSurface& SoftSurface(IImageSurface& image) {
    // Every image surface of this program comes from MakeImageSurface.
    return static_cast<TImageSurface&>(image);
}

TSoftCanvas::TSoftCanvas(std::int32_t width, std::int32_t height, IFontRasterizer& fonts) : m_fonts(fonts) {
    resize(width, height);
}

// Negative sizes become 0, which gives an empty buffer.
void TSoftCanvas::resize(std::int32_t width, std::int32_t height) {
    m_pixels.width = std::max(width, 0);
    m_pixels.height = std::max(height, 0);
    m_pixels.pixels.assign(static_cast<std::size_t>(m_pixels.width) * static_cast<std::size_t>(m_pixels.height),
                           0xFF000000u);
}

// Points outside the canvas are ignored, and the colour's top byte is replaced by full alpha.
void TSoftCanvas::plot(std::int32_t x, std::int32_t y, TColor color) {
    if (x < 0 || y < 0 || x >= m_pixels.width || y >= m_pixels.height) return;
    m_pixels.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pixels.width) +
                    static_cast<std::size_t>(x)] = 0xFF000000u | (color & 0xFFFFFFu);
}

// At 255 or more the colour replaces the pixel, and at 0 nothing changes. Otherwise each of the
// three channels is mixed as (s·a + t·(255 − a) + 127) / 255, rounded to nearest: white over black
// at a = 128 gives 32767 / 255 = 128. The result is always opaque.
void TSoftCanvas::blend(std::int32_t x, std::int32_t y, std::uint32_t c, std::uint32_t a) {
    std::uint32_t& d = m_pixels.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pixels.width) +
                                       static_cast<std::size_t>(x)];
    if (a >= 255) {
        d = 0xFF000000u | (c & 0xFFFFFFu);
        return;
    }
    if (a == 0) return;
    const std::uint32_t keep = 255 - a;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (c >> shift) & 0xFFu;
        const std::uint32_t t = (d >> shift) & 0xFFu;
        out |= ((s * a + t * keep + 127) / 255) << shift;
    }
    d = out;
}

// The rendered picture's alpha is the glyph coverage and serves as the blend weight. Its colour
// channels are not read; style.color is drawn instead. Off-canvas rows and columns are skipped
// pixel by pixel.
void TSoftCanvas::drawText(std::int32_t x, std::int32_t y, std::string_view text, const TTextStyle& style) {
    const TImage glyphs = m_fonts.render(text, style);
    for (std::int32_t j = 0; j < glyphs.height; ++j) {
        const std::int32_t ty = y + j;
        if (ty < 0 || ty >= m_pixels.height) continue;
        for (std::int32_t i = 0; i < glyphs.width; ++i) {
            const std::int32_t tx = x + i;
            if (tx < 0 || tx >= m_pixels.width) continue;
            blend(tx, ty, style.color, glyphs.at(i, j) >> 24);
        }
    }
}

TSize TSoftCanvas::textExtent(std::string_view text, const TTextStyle& style) { return m_fonts.measure(text, style); }

// Clamps src to the image in place, so callers can see how much was cut off. A rect that ends up
// empty or inverted gives false.
bool TSoftCanvas::clipSource(const IImageSurface& image, TRect& src) {
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    src.right = std::min(src.right, image.width());
    src.bottom = std::min(src.bottom, image.height());
    return src.right > src.left && src.bottom > src.top;
}

}  // namespace varno
