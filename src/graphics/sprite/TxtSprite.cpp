// Text sprites: writing with the canvas's current font, and measuring for hit tests.
#include "graphics/sprite/TxtSprite.h"

namespace varno {

void TTxtSprite::Draw(ICanvas& canvas) {
    TTextStyle& font = DrawState().canvasFont(canvas);
    font.color = m_color;
    font.size = m_size;
    if (!m_face.name.empty()) font.fontName = m_face.name;
    font.bold = m_face.bold;
    font.italic = m_face.italic;
    font.underline = m_face.underline;
    canvas.drawText(m_x, m_y, m_text, font);
}

TRect TTxtSprite::GetBounds(ICanvas& canvas) {
    TTextStyle& font = DrawState().canvasFont(canvas);
    font.size = m_size;
    const TSize extent = canvas.textExtent(m_text, font);
    return {m_x, m_y, Wrap32(std::int64_t{m_x} + extent.width), Wrap32(std::int64_t{m_y} + extent.height)};
}

}  // namespace varno
