// TGrpSprite and TDxGrpSprite: a pattern centred on the sprite's position, plain or scaled, turned and blended.
#pragma once

#include <cstdint>

#include "graphics/sprite/Sprite.h"

namespace varno {

// Pattern number pattern of the pattern list, centred on (x, y); flip mirrors it left to
// right. A number that names no pattern draws nothing.
class TGrpSprite : public TfSprite {
public:
    TGrpSprite(TfObject* owner, TPoint position, std::int32_t depth, std::int32_t pattern, bool flip)
        : TfSprite(owner, position, depth), m_pattern(pattern), m_flip(flip) {}

    void Draw(ICanvas& canvas) override;
    // The pattern's rectangle centred on (x, y); (x, y, x + 1, y + 1) without a pattern.
    TRect GetBounds(ICanvas& canvas) override;

    std::int32_t pattern() const { return m_pattern; }
    bool flip() const { return m_flip; }

protected:
    std::int32_t m_pattern;
    bool m_flip;
};

// How a pattern is scaled, turned and blended: the defaults draw it as TGrpSprite does.
struct TDxLook {
    double scaleX = 1.0;
    double scaleY = 1.0;
    std::int32_t alpha = 255;  // 255 or more: opaque; 0 or less: nothing is drawn
    std::int32_t angle = 0;    // whole degrees
};

// The pattern scaled to trunc(w * scaleX + 0.5) by trunc(h * scaleY + 0.5) pixels (the
// width negated first when flipped, which mirrors it), turned by angle and drawn with
// opacity alpha, centred on (x, y).
class TDxGrpSprite final : public TGrpSprite {
public:
    TDxGrpSprite(TfObject* owner, TPoint position, std::int32_t depth, std::int32_t pattern, bool flip,
                 const TDxLook& look)
        : TGrpSprite(owner, position, depth, pattern, flip), m_look(look) {}

    void Draw(ICanvas& canvas) override;
    // trunc(w * scaleX) by trunc(h * scaleY) centred on (x, y): no rounding, mirroring or
    // turning; (x, y, x + 1, y + 1) without a pattern.
    TRect GetBounds(ICanvas& canvas) override;

    const TDxLook& look() const { return m_look; }

private:
    TDxLook m_look;
};

}  // namespace varno
