// Panels: the canvas, the snapshot the screen shows, and the BMP encoding of saves.
#include "services/panels/Panel.h"

#include "graphics/draw/FontRasterizer.h"
#include "runtime/RuntimeError.h"

namespace varno {

void CheckPanelSize(std::int64_t width, std::int64_t height) {
    // Takes 64-bit sizes so that a size computed beyond int32, as NativeResize does, is checked
    // before it is narrowed.
    if (width < 1 || height < 1 || width > kMaxPanelSide || height > kMaxPanelSide) {
        throw ERuntimeError("Panel size out of range (" + std::to_string(width) + " x " + std::to_string(height) +
                            "; 1 to " + std::to_string(kMaxPanelSide) + " each)");
    }
}

TPanel::TPanel(std::int32_t width, std::int32_t height) {
    CheckPanelSize(width, height);
    // The canvas is made only after the check, so a refused size allocates nothing.
    m_canvas = std::make_unique<TSoftCanvas>(width, height, PlatformFonts());
}

void TPanel::free() {
    m_canvas.reset();
    // Drops only this panel's share of the snapshot; sprites that still hold it keep drawing it.
    m_snapshot.reset();
}

ICanvas& TPanel::canvas() {
    // Any access to the canvas may draw, so the snapshot is dropped and the next snapshot() copies
    // the pixels again.
    m_snapshot.reset();
    return *m_canvas;
}

void TPanel::put(const TImage& image, std::int32_t x, std::int32_t y) {
    // Ignored on a freed panel or an empty image; drawing goes through canvas() so that the old
    // snapshot is dropped.
    if (!m_canvas || image.width <= 0 || image.height <= 0) return;
    TImageSurface source(image);
    canvas().blit(source, TRect{0, 0, image.width, image.height}, x, y, false);
}

void TPanel::setTransparentColor(std::int64_t key) {
    m_key = key;
    // An existing snapshot is rekeyed in place rather than rebuilt, so sprites sharing it see the
    // new key as well.
    if (m_snapshot) m_snapshot->setColorKey(key);
}

std::shared_ptr<TImageSurface> TPanel::snapshot() {
    if (!m_canvas) return nullptr;
    if (!m_snapshot) {
        // Copies the pixels as they are at this moment.
        m_snapshot = std::make_shared<TImageSurface>(m_canvas->pixels());
        m_snapshot->setColorKey(m_key);
    }
    return m_snapshot;
}

std::string EncodeBmp(const TImage& image) {
    // Each row holds 3 bytes per pixel, rounded up to a multiple of 4: width 5 gives 15 bytes,
    // padded to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3u + 3u) & ~3u;
    const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(image.height);
    std::string out;
    out.reserve(54 + dataSize);
    const auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // A 14-byte file header and a 40-byte info header, which is why the pixel data starts at
    // offset 54.
    out += "BM";
    u32(54 + dataSize);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<std::uint32_t>(image.width));
    u32(static_cast<std::uint32_t>(image.height));
    u16(1);
    u16(24);
    u32(0);
    u32(dataSize);
    // Horizontal and vertical resolution of 2835 pixels per metre.
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // Rows go out last row first, as a BMP with a positive height stores them.
    for (std::int32_t y = image.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            // Each pixel is written as blue, green, red, with blue taken from bits 16-23 and red
            // from bits 0-7.
            out += static_cast<char>((p >> 16) & 0xFF);  // blue
            out += static_cast<char>((p >> 8) & 0xFF);   // green
            out += static_cast<char>(p & 0xFF);          // red
        }
        // Zero bytes fill the row up to rowBytes.
        out.append(rowBytes - (out.size() - start), '\0');
    }
    return out;
}

}  // namespace varno
