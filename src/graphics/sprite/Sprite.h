// TfSprite: one drawable item of the screen's sprite list, the base of every sprite kind.
#pragma once

#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/Geometry.h"
#include "graphics/sprite/SpriteOwner.h"

namespace varno {

// A sprite lives from the native call that made it to the next clear of its list. Its
// position is in screen pixels with the draw adjust offset already taken off; what the
// position means depends on the kind. A larger depth is drawn earlier (further back).
class TfSprite {
public:
    TfSprite(TfObject* owner, TPoint position, std::int32_t depth)
        : m_owner(owner), m_x(position.x), m_y(position.y), m_depth(depth) {}
    virtual ~TfSprite() = default;
    TfSprite(const TfSprite&) = delete;
    TfSprite& operator=(const TfSprite&) = delete;

    // Draws the sprite onto canvas; the base draws nothing.
    virtual void Draw(ICanvas& canvas);
    // The rectangle a mouse hit is tested against; canvas serves only to measure texts.
    // The base yields the empty rectangle.
    virtual TRect GetBounds(ICanvas& canvas);

    // The script object that made the sprite, or null (none, or gone).
    TfObject* owner() const { return m_owner.object(); }
    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    std::int32_t depth() const { return m_depth; }

protected:
    TSpriteOwner m_owner;
    std::int32_t m_x;
    std::int32_t m_y;
    std::int32_t m_depth;
};

// Sprite arithmetic is 32-bit and wraps, so that coordinates a script makes up never
// overflow into undefined behaviour.
inline std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// An angle in whole degrees as 256ths of a turn (0 .. 255): brought into 0 .. 359 first.
std::int32_t Angle256(std::int32_t degrees);

}  // namespace varno
