// SDL2_ttf behind the font rasteriser: opening fonts, choosing the face, rendering and measuring.
#include "graphics/platform/sdl2/TtfFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "base/Text.h"
#include "runtime/Log.h"

namespace varno {
namespace {

// Each font file path is fixed. A file that is missing is logged once by open and then stays
// cached as null.
const char* const kLatinRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLatinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kLatinItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
const char* const kLatinBoldItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
const char* const kJapanese = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Point sizes a script may ask for; outside them text is set at the nearest.
constexpr int kSmallestSize = 1;
// Larger sizes are clamped to 400 points by fontFor, and sizes below 1 to 1.
constexpr int kLargestSize = 400;

// True when every character of utf8 has a glyph in font.
bool Covers(TTF_Font* font, const std::string& utf8) {
    // Decodes UTF-8 by hand. The lead byte gives the length and its payload bits, and each later
    // byte adds 6 bits; for example, C3 A9 gives (0x03<<6)|0x29 = 0xE9. A sequence cut short at
    // the end uses the bytes there are, and control codes below 0x20 are not checked.
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            code = lead & 0x07u;
            length = 4;
        } else if (lead >= 0xE0) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xC0) {
            code = lead & 0x1Fu;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += length;
        if (code >= 0x20 && !TTF_GlyphIsProvided32(font, code)) return false;
    }
    return true;
}

}  // namespace

TTtfFonts::TTtfFonts() {
    // When initialisation fails, fontFor returns null, so render gives empty images and measure
    // gives {}.
    m_ready = TTF_Init() == 0;
    if (!m_ready) Log(std::string("Fonts cannot be used: ") + TTF_GetError());
}

TTtfFonts::~TTtfFonts() {
    for (auto& [key, font] : m_fonts) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    // TTF_Quit is paired only with an initialisation that succeeded.
    if (m_ready) TTF_Quit();
}

TTF_Font* TTtfFonts::open(const std::string& file, int size, int ttfStyle) {
    // Fonts are cached by file, size and style. A failed open is stored as null too, so the file
    // is not tried and logged again for every text.
    const auto key = std::make_tuple(file, size, ttfStyle);
    const auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    TTF_Font* font = TTF_OpenFontDPI(file.c_str(), size, 96, 96);
    if (font == nullptr) {
        Log("Font " + file + " cannot be opened: " + TTF_GetError());
    } else {
        TTF_SetFontStyle(font, ttfStyle);
    }
    m_fonts.emplace(key, font);
    return font;
}

TTF_Font* TTtfFonts::fontFor(const std::string& utf8, const TTextStyle& style) {
    if (!m_ready) return nullptr;
    const int size = std::clamp(style.size, kSmallestSize, kLargestSize);
    const int underline = style.underline ? TTF_STYLE_UNDERLINE : TTF_STYLE_NORMAL;
    const char* latin = style.bold ? (style.italic ? kLatinBoldItalic : kLatinBold)
                                   : (style.italic ? kLatinItalic : kLatinRegular);
    // The Latin face is tried first. Only a text with a glyph it lacks moves to the Japanese face.
    // Underline applies to both faces, while bold and italic are produced by the renderer only for
    // the Japanese one. If the Japanese face cannot be opened, the Latin font is used anyway.
    TTF_Font* font = open(latin, size, underline);
    if (font != nullptr && Covers(font, utf8)) return font;
    // The Japanese face has no bold or italic file of its own: the renderer makes them.
    const int synthetic = (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0);
    TTF_Font* japanese = open(kJapanese, size, underline | synthetic);
    return japanese != nullptr ? japanese : font;
}

TImage TTtfFonts::render(std::string_view text, const TTextStyle& style) {
    TImage image;
    if (text.empty()) return image;
    const std::string utf8 = SjisToUtf8(text);
    TTF_Font* font = fontFor(utf8, style);
    if (font == nullptr) return image;
    const SDL_Color white{255, 255, 255, 255};
    // The text is rendered in white and only its alpha is kept, with the style's colour put into
    // the low 24 bits. The colour stays exact and the antialiasing lives in alpha; for example,
    // alpha 128 and colour 0x112233 give 0x80112233.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
    if (rendered == nullptr) return image;
    // Converting to RGBA32 puts alpha in byte 3 of every pixel. Rows are stepped by pitch because
    // they may be padded.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (surface == nullptr) return image;
    image.width = surface->w;
    image.height = surface->h;
    image.pixels.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    const TColor color = style.color & 0xFFFFFFu;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const std::uint32_t alpha = row[x * 4 + 3];
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->w) + static_cast<std::size_t>(x)] =
                (alpha << 24) | color;
        }
    }
    SDL_FreeSurface(surface);
    return image;
}

TSize TTtfFonts::measure(std::string_view text, const TTextStyle& style) {
    const std::string utf8 = SjisToUtf8(text);
    TTF_Font* font = fontFor(utf8, style);
    if (font == nullptr) return {};
    // Empty text measures 0 wide at the font's line height, so an empty line still takes height.
    if (utf8.empty()) return {0, TTF_FontHeight(font)};
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &width, &height) != 0) return {};
    return {width, height};
}

IFontRasterizer& PlatformFonts() { return Kernel().part<TTtfFonts>(); }

}  // namespace varno
