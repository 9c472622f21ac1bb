// TDrawState: the drawing state the sprite natives share and keep for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "graphics/Canvas.h"
#include "graphics/Geometry.h"
#include "runtime/Kernel.h"

namespace varno {

// A font as scripts choose it: a name (empty: the canvas's own) and three style flags.
struct TFontFace {
    std::string name;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const TFontFace&, const TFontFace&) = default;
};

// The polygon point table has exactly this many entries (indexes 0 .. 99).
constexpr std::int32_t kPolygonPoints = 100;

// One per kernel context (DrawState()). Page changes leave it as it is.
class TDrawState final : public TKernelPart {
public:
    // Subtracted from every coordinate when a sprite is made (setAdjust).
    TPoint adjust;
    // Copied into each text sprite when it is made (_n_setFont).
    TFontFace font;
    // Copied, relative to the anchor, into each polygon sprite when it is made (_n_setPolygon).
    std::array<TPoint, kPolygonPoints> polygon{};
    // The surface map sprites view (_n_drawMapSprite) and the canvas chips are drawn into
    // (_n_drawChip); not owned, empty until whoever provides them sets them.
    IImageSurface* mapSurface = nullptr;
    ICanvas* chipTarget = nullptr;
    // The screen's canvas, which native_textExtent measures with; set by the screen,
    // null until there is one.
    ICanvas* screenCanvas = nullptr;

    // The font a canvas currently has set. A text sprite sets it before writing (an empty
    // name leaves the name as it was) and measuring sets only the size, so a measurement
    // uses the name and style of the text drawn last on that canvas, as a canvas that
    // keeps one current font does. A canvas not seen before has the default font.
    TTextStyle& canvasFont(const ICanvas& canvas) { return m_canvasFonts[&canvas]; }
    // Forgets what canvasFont knows of a canvas that is going away.
    void forgetCanvas(const ICanvas& canvas) { m_canvasFonts.erase(&canvas); }

private:
    std::unordered_map<const ICanvas*, TTextStyle> m_canvasFonts;
};

TDrawState& DrawState();

}  // namespace varno
