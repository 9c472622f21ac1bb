// Pattern sprites: placing a pattern by its centre, the scaled and turned variant, and their bounds.
#include "graphics/sprite/GrpSprite.h"

#include <cmath>
#include <optional>

#include "graphics/pattern/PatternList.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// size centred on (x, y): the top-left corner is half the size (toward zero) up and left.
TRect Centred(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const std::int32_t left = Wrap32(std::int64_t{x} - width / 2);
    const std::int32_t top = Wrap32(std::int64_t{y} - height / 2);
    return {left, top, Wrap32(std::int64_t{left} + width), Wrap32(std::int64_t{top} + height)};
}

TRect OnePixel(std::int32_t x, std::int32_t y) { return {x, y, Wrap32(std::int64_t{x} + 1), Wrap32(std::int64_t{y} + 1)}; }

// trunc(v) in 32 bits: the low half of the 64-bit truncation (NaN and huge values give 0).
std::int32_t Trunc32(double v) { return Wrap32(TruncToInt64(v)); }

}  // namespace

void TGrpSprite::Draw(ICanvas& canvas) {
    const std::optional<TPatternRef> found = Patterns().locate(m_pattern);
    if (!found) return;
    const TRect src = found->elem->rect();
    const TRect at = Centred(m_x, m_y, src.width(), src.height());
    canvas.blit(found->useKey(), src, at.left, at.top, m_flip);
}

TRect TGrpSprite::GetBounds(ICanvas&) {
    const std::optional<TPatternRef> found = Patterns().locate(m_pattern);
    if (!found) return OnePixel(m_x, m_y);
    const TRect src = found->elem->rect();
    return Centred(m_x, m_y, src.width(), src.height());
}

void TDxGrpSprite::Draw(ICanvas& canvas) {
    // A blit at an opacity of 0 or below draws nothing, so none is asked for.
    if (m_look.alpha <= 0) return;
    const std::optional<TPatternRef> found = Patterns().locate(m_pattern);
    if (!found) return;
    const TRect src = found->elem->rect();
    const std::int32_t w = m_flip ? -src.width() : src.width();
    const std::int32_t width = Trunc32(w * m_look.scaleX + 0.5);
    const std::int32_t height = Trunc32(src.height() * m_look.scaleY + 0.5);
    canvas.blitRotated(found->useKey(), src, m_x, m_y, width, height, Angle256(m_look.angle), m_look.alpha);
}

TRect TDxGrpSprite::GetBounds(ICanvas&) {
    const std::optional<TPatternRef> found = Patterns().locate(m_pattern);
    if (!found) return OnePixel(m_x, m_y);
    const TRect src = found->elem->rect();
    return Centred(m_x, m_y, Trunc32(src.width() * m_look.scaleX), Trunc32(src.height() * m_look.scaleY));
}

}  // namespace varno
