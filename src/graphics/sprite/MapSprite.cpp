// Map sprites: the wrap-around view of a surface in up to four pieces, or the whole surface turned.
#include "graphics/sprite/MapSprite.h"

#include <algorithm>

namespace varno {

void TMapSprite::Draw(ICanvas& canvas) {
    const TMapView& v = m_view;
    // A blit at an opacity of 0 or below draws nothing, so none is asked for.
    if (v.surface == nullptr || v.alpha <= 0) return;
    if (v.rotated) {
        canvas.blitRotated(*v.surface, {0, 0, v.mapWidth, v.mapHeight}, m_x, m_y, v.viewWidth, v.viewHeight,
                           Angle256(v.angle), std::min(v.alpha, 255));
        return;
    }
    const std::int64_t sx = v.scrollX;
    const std::int64_t sy = v.scrollY;
    // The part of the view left of the surface's right edge and above its bottom edge.
    const std::int64_t cw = std::min<std::int64_t>(v.mapWidth - sx, v.viewWidth);
    const std::int64_t ch = std::min<std::int64_t>(v.mapHeight - sy, v.viewHeight);
    const bool wrapsDown = ch < v.viewHeight;
    const bool wrapsRight = cw < v.viewWidth;
    // The main piece, then what wraps in from the top, from the left, and the corner.
    drawPiece(canvas, {Wrap32(sx), Wrap32(sy), Wrap32(sx + cw), Wrap32(sy + ch)}, m_x, m_y);
    if (wrapsDown) drawPiece(canvas, {Wrap32(sx), 0, Wrap32(sx + cw), Wrap32(v.viewHeight - ch)}, m_x, m_y + ch);
    if (wrapsRight) drawPiece(canvas, {0, Wrap32(sy), Wrap32(v.viewWidth - cw), Wrap32(sy + ch)}, m_x + cw, m_y);
    if (wrapsDown && wrapsRight) {
        drawPiece(canvas, {0, 0, Wrap32(v.viewWidth - cw), Wrap32(v.viewHeight - ch)}, m_x + cw, m_y + ch);
    }
}

void TMapSprite::drawPiece(ICanvas& canvas, TRect src, std::int64_t x, std::int64_t y) const {
    if (m_view.alpha >= 255) canvas.blit(*m_view.surface, src, Wrap32(x), Wrap32(y), false);
    else canvas.blitAlpha(*m_view.surface, src, Wrap32(x), Wrap32(y), m_view.alpha);
}

TRect TMapSprite::GetBounds(ICanvas&) {
    const std::int64_t x = m_x;
    const std::int64_t y = m_y;
    if (m_view.rotated) {
        const std::int32_t halfW = m_view.viewWidth / 2;
        const std::int32_t halfH = m_view.viewHeight / 2;
        return {Wrap32(x - halfW), Wrap32(y - halfH), Wrap32(x + halfW), Wrap32(y + halfH)};
    }
    return {m_x, m_y, Wrap32(x + m_view.viewWidth), Wrap32(y + m_view.viewHeight)};
}

}  // namespace varno
