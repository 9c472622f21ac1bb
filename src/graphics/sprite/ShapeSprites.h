// TLineSprite, TRectSprite and TPolygonSprite: lines and filled shapes in one colour.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/sprite/Sprite.h"

namespace varno {

// A one-pixel line from (x, y) to end; end itself is not drawn.
class TLineSprite final : public TfSprite {
public:
    TLineSprite(TfObject* owner, TPoint start, TPoint end, std::int32_t depth, TColor color)
        : TfSprite(owner, start, depth), m_end(end), m_color(color) {}

    void Draw(ICanvas& canvas) override;
    // The box spanned by the two ends.
    TRect GetBounds(ICanvas& canvas) override;

    TPoint end() const { return m_end; }
    TColor color() const { return m_color; }

private:
    TPoint m_end;
    TColor m_color;
};

// The rectangle from (x, y) to corner, right column and bottom row excluded. The corners
// are used as given: a corner above or left of (x, y) fills nothing.
class TRectSprite final : public TfSprite {
public:
    TRectSprite(TfObject* owner, TPoint start, TPoint corner, std::int32_t depth, TColor color)
        : TfSprite(owner, start, depth), m_corner(corner), m_color(color) {}

    void Draw(ICanvas& canvas) override;
    // The box spanned by the two corners, in whichever order they were given.
    TRect GetBounds(ICanvas& canvas) override;

    TPoint corner() const { return m_corner; }
    TColor color() const { return m_color; }

private:
    TPoint m_corner;
    TColor m_color;
};

// A filled polygon through points (screen pixels); (x, y) is the anchor the points were
// placed from. No points: nothing is drawn.
class TPolygonSprite final : public TfSprite {
public:
    TPolygonSprite(TfObject* owner, TPoint anchor, std::int32_t depth, std::vector<TPoint> points, TColor color)
        : TfSprite(owner, anchor, depth), m_points(std::move(points)), m_color(color) {}

    void Draw(ICanvas& canvas) override;
    // A fixed box 10 pixels around the anchor, whatever the points.
    TRect GetBounds(ICanvas& canvas) override;

    const std::vector<TPoint>& points() const { return m_points; }
    TColor color() const { return m_color; }

private:
    std::vector<TPoint> m_points;
    TColor m_color;
};

}  // namespace varno
