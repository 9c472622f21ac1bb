// TPanel: an off-screen picture a script owns, draws into with the sprite kinds, saves, loads and shows as a map sprite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/draw/ImageSurface.h"
#include "graphics/draw/SoftCanvas.h"
#include "runtime/HostObject.h"

namespace varno {

// The largest panel side; a larger (or a non-positive) size is refused with an error.
constexpr std::int32_t kMaxPanelSide = 8192;

// Raised for a panel size that cannot be made, before anything is allocated.
void CheckPanelSize(std::int64_t width, std::int64_t height);

// The panel draws with the software canvas. What the screen shows of it is a snapshot
// shared with the map sprites that show it, made again only after the panel changed, so a
// sprite still in the list keeps its picture even when the panel is freed meanwhile.
// Freeing releases the pixels; the object stays as a freed husk that every native ignores,
// so that a stale reference can never reach a panel made later in its place.
class TPanel final : public THostObject {
public:
    // A black panel of width × height with transparent colour 0 (CheckPanelSize first).
    TPanel(std::int32_t width, std::int32_t height);
    const char* hostClassName() const override { return "TPanel"; }

    bool freed() const { return m_canvas == nullptr; }
    void free();

    std::int32_t width() const { return m_canvas ? m_canvas->width() : 0; }
    std::int32_t height() const { return m_canvas ? m_canvas->height() : 0; }
    // The canvas to draw on; the snapshot is made again on the next show.
    ICanvas& canvas();
    const TImage& pixels() const { return m_canvas->pixels(); }

    // Copies image onto the panel with its top-left corner at (x, y).
    void put(const TImage& image, std::int32_t x, std::int32_t y);

    std::int64_t transparentColor() const { return m_key; }
    void setTransparentColor(std::int64_t key);

    // The picture as it is now, keyed with the transparent colour.
    std::shared_ptr<TImageSurface> snapshot();

private:
    std::unique_ptr<TSoftCanvas> m_canvas;
    std::shared_ptr<TImageSurface> m_snapshot;
    std::int64_t m_key = 0;
};

// A 24-bit BMP file of image (bottom-up rows, no palette).
std::string EncodeBmp(const TImage& image);

}  // namespace varno
