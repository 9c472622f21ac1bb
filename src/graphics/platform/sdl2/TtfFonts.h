// TTtfFonts: texts set with SDL2_ttf in the configured font files.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "graphics/draw/FontRasterizer.h"
#include "runtime/Kernel.h"

typedef struct _TTF_Font TTF_Font;

namespace varno {

// Latin text is set in DejaVu Sans (its bold and oblique faces for the styles), whatever
// the font name: "Arial", the screen's font, and every other name map to it. A text with a
// character DejaVu lacks (Japanese) is set in IPA Gothic. Sizes are points at 96 dots per
// inch, as the window's canvas measures them. Fonts stay open for the kernel context's life.
class TTtfFonts final : public IFontRasterizer, public TKernelPart {
public:
    TTtfFonts();
    ~TTtfFonts() override;

    TImage render(std::string_view text, const TTextStyle& style) override;
    TSize measure(std::string_view text, const TTextStyle& style) override;

private:
    // The font for text (UTF-8) in style, or null when no font file can be opened.
    TTF_Font* fontFor(const std::string& utf8, const TTextStyle& style);
    TTF_Font* open(const std::string& file, int size, int ttfStyle);

    bool m_ready = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> m_fonts;
};

}  // namespace varno
