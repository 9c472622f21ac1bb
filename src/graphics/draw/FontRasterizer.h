// IFontRasterizer: sets texts in fonts, for the software canvas (the platform's fonts stand behind it).
#pragma once

#include <string_view>

#include "graphics/Canvas.h"

namespace varno {

class IFontRasterizer {
public:
    virtual ~IFontRasterizer() = default;
    // text (Shift-JIS bytes) set in style: a picture of the text's extent whose pixels
    // carry style.color and, in their alpha, how much of the pixel the glyphs cover.
    // Empty (0 × 0) for an empty text or when no font can be opened.
    virtual TImage render(std::string_view text, const TTextStyle& style) = 0;
    virtual TSize measure(std::string_view text, const TTextStyle& style) = 0;
};

// The fonts of the platform (SDL2_ttf with the configured font files), one set per
// kernel context.
IFontRasterizer& PlatformFonts();

}  // namespace varno
