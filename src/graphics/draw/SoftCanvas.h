// TSoftCanvas: the one drawing path: our own rasteriser writing into a plain RGBA buffer.
#pragma once

#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/draw/FontRasterizer.h"

namespace varno {

class TImageSurface;

// Draws into an image in memory. The window shows this buffer and headless runs write
// it to a file, so both give the same pixels on every machine. Every pixel written is
// opaque; sources with partial alpha are blended over what is there.
class TSoftCanvas final : public ICanvas {
public:
    TSoftCanvas(std::int32_t width, std::int32_t height, IFontRasterizer& fonts);

    std::int32_t width() const override { return m_pixels.width; }
    std::int32_t height() const override { return m_pixels.height; }

    void blit(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror) override;
    void blitAlpha(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, std::int32_t alpha) override;
    void blitRotated(IImageSurface& image, TRect src, std::int32_t cx, std::int32_t cy, std::int32_t width,
                     std::int32_t height, std::int32_t angle256, std::int32_t alpha) override;
    void fillRect(TRect rect, TColor color) override;
    void drawLine(TPoint a, TPoint b, TColor color) override;
    void fillPolygon(std::span<const TPoint> points, TColor color) override;
    void drawText(std::int32_t x, std::int32_t y, std::string_view text, const TTextStyle& style) override;
    TSize textExtent(std::string_view text, const TTextStyle& style) override;

    // The pixels drawn so far (0xAABBGGRR, alpha always 255).
    const TImage& pixels() const { return m_pixels; }
    // A new size; the contents are not kept (the buffer is black afterwards).
    void resize(std::int32_t width, std::int32_t height);

private:
    // Blends colour c (0x00BBGGRR) with opacity a (0..255) over the pixel at (x, y), which
    // must lie on the canvas.
    void blend(std::int32_t x, std::int32_t y, std::uint32_t c, std::uint32_t a);
    void plot(std::int32_t x, std::int32_t y, TColor color);
    // The blit of src to (x, y), mirrored or not, with opacity 1..255 (255: opaque).
    void copyRows(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror, std::uint32_t opacity);
    // The source rectangle clipped to the image, or false when nothing of it is left.
    static bool clipSource(const IImageSurface& image, TRect& src);

    TImage m_pixels;
    IFontRasterizer& m_fonts;
};

// The image surface behind an IImageSurface made by MakeImageSurface.
TImageSurface& SoftSurface(IImageSurface& image);

}  // namespace varno
