// TMapSprite: a view of an off-screen surface that wraps around at its edges, or the whole surface turned.
#pragma once

#include <cstdint>

#include "graphics/sprite/Sprite.h"

namespace varno {

// What a map sprite shows: a mapWidth × mapHeight surface seen through a viewWidth ×
// viewHeight window whose top-left corner is (scrollX, scrollY) on the surface. The
// surface is not owned; it must outlive the sprite (until the list is next cleared).
struct TMapView {
    IImageSurface* surface = nullptr;
    std::int32_t mapWidth = 0;
    std::int32_t mapHeight = 0;
    std::int32_t scrollX = 0;
    std::int32_t scrollY = 0;
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    std::int32_t alpha = 255;  // 255 or more: opaque; 0 or less: nothing is drawn
    std::int32_t angle = 0;    // whole degrees; used only when rotated
    bool rotated = false;
};

// Not rotated: the view with its top-left corner at (x, y), the surface repeating as a
// torus from (scrollX, scrollY): one wrap to the right and one downwards, so the scroll
// position is expected on the surface and the view no larger than it. Rotated: the whole
// surface scaled to the view's size, turned by angle, centred on (x, y).
class TMapSprite final : public TfSprite {
public:
    TMapSprite(TfObject* owner, TPoint position, std::int32_t depth, const TMapView& view)
        : TfSprite(owner, position, depth), m_view(view) {}

    void Draw(ICanvas& canvas) override;
    // Rotated: the view's size centred on (x, y) (half sizes toward zero on both sides);
    // otherwise the view's size from (x, y).
    TRect GetBounds(ICanvas& canvas) override;

    const TMapView& view() const { return m_view; }

private:
    // One piece of the view: src of the surface with its top-left corner at (x, y).
    void drawPiece(ICanvas& canvas, TRect src, std::int64_t x, std::int64_t y) const;

    TMapView m_view;
};

}  // namespace varno
