// TTxtSprite: a text written with its top-left corner at the sprite's position.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/Sprite.h"

namespace varno {

// text (Shift-JIS bytes) in face at size points and color, top-left corner at (x, y).
class TTxtSprite final : public TfSprite {
public:
    TTxtSprite(TfObject* owner, TPoint position, std::int32_t depth, TFontFace face, TColor color, std::int32_t size,
               std::string text)
        : TfSprite(owner, position, depth),
          m_face(std::move(face)),
          m_color(color),
          m_size(size),
          m_text(std::move(text)) {}

    // Sets the canvas's font from the sprite (an empty font name keeps the canvas's name)
    // and writes the text over what is there.
    void Draw(ICanvas& canvas) override;
    // Sets only the size of the canvas's font and measures the text with it:
    // (x, y, x + width, y + height).
    TRect GetBounds(ICanvas& canvas) override;

    const TFontFace& face() const { return m_face; }
    TColor color() const { return m_color; }
    std::int32_t size() const { return m_size; }
    const std::string& text() const { return m_text; }

private:
    TFontFace m_face;
    TColor m_color;
    std::int32_t m_size;
    std::string m_text;
};

}  // namespace varno
