// ICanvas and IImageSurface: the drawing operations the screen, sprites and panels use.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graphics/Geometry.h"
#include "graphics/image/Image.h"

namespace varno {

// No colour key on an image surface.
constexpr std::int64_t kNoColorKey = -2;

// A picture loaded for drawing (one per cut image). Its colour key is the colour that the
// blits leave out; pixels with alpha 0 are left out as well.
class IImageSurface {
public:
    virtual ~IImageSurface() = default;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    // key: a colour 0x00BBGGRR, or kNoColorKey.
    virtual void setColorKey(std::int64_t key) = 0;
    virtual std::int64_t colorKey() const = 0;
};

// How a text is set: font name (empty: the canvas's default font; "Arial" and other
// names map to the configured fonts), style, point size and colour.
struct TTextStyle {
    std::string fontName;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::int32_t size = 12;
    TColor color = 0xFFFFFF;
};

// A surface to draw on. Coordinates are pixels, clipped to the surface; blits that the
// surface rejects (empty source, zero size, alpha at or below 0) draw nothing. Every blit
// uses the image surface's current colour key. Texts are Shift-JIS bytes.
class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;

    // src of image with its top-left corner at (x, y); mirror draws it flipped left to right.
    virtual void blit(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror) = 0;
    // src of image at (x, y), same size, with opacity alpha (255 or more: opaque).
    virtual void blitAlpha(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, std::int32_t alpha) = 0;
    // src scaled to width × height and centred on (cx, cy), turned by angle256 256ths of a
    // turn, with opacity alpha. A negative width mirrors left to right, a negative height
    // top to bottom.
    virtual void blitRotated(IImageSurface& image, TRect src, std::int32_t cx, std::int32_t cy, std::int32_t width,
                             std::int32_t height, std::int32_t angle256, std::int32_t alpha) = 0;

    // Fills rect (right column and bottom row excluded; an inverted rect fills nothing).
    virtual void fillRect(TRect rect, TColor color) = 0;
    // A one-pixel line from a to b; b itself is not drawn.
    virtual void drawLine(TPoint a, TPoint b, TColor color) = 0;
    // Fills the polygon through points (outline included) in color.
    virtual void fillPolygon(std::span<const TPoint> points, TColor color) = 0;

    // Writes text with its top-left corner at (x, y), background left as it is.
    virtual void drawText(std::int32_t x, std::int32_t y, std::string_view text, const TTextStyle& style) = 0;
    // The width and height text takes when set in style.
    virtual TSize textExtent(std::string_view text, const TTextStyle& style) = 0;
};

// The drawing platform's surfaces (graphics/platform): an image surface holding a copy of
// image, and an off-screen canvas of width × height (initially black). The same software
// drawing serves the window and headless runs, so both give the same pixels.
std::unique_ptr<IImageSurface> MakeImageSurface(const TImage& image);

}  // namespace varno
