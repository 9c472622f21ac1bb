// The sprite natives: each call of a drawing native appends one sprite to the screen's list.
#include "graphics/sprite/SpriteNatives.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/MessageBox.h"
#include "graphics/pattern/PatternList.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/MapSprite.h"
#include "graphics/sprite/ShapeSprites.h"
#include "graphics/sprite/SpriteList.h"
#include "graphics/sprite/TxtSprite.h"
#include "runtime/FrameLoop.h"
#include "runtime/NativeRegistry.h"
#include "runtime/natives/NativeSupport.h"

namespace varno {
namespace {

// Every native takes its numbers by the integer conversion; an optional argument that was
// not passed takes its default (one passed as null converts to 0).
std::int32_t IntArg(const TNativeCall& call, std::int32_t i, std::int32_t absent) {
    return call.has(i) ? ToInt(call.arg(i)) : absent;
}

TColor ColorArg(const TNativeCall& call, std::int32_t i) {
    return static_cast<TColor>(IntArg(call, i, 0xFFFFFF));
}

// A flip is on only when it converts to the integer 1 (1, or a real from 1 up to 2).
bool FlipArg(const TNativeCall& call, std::int32_t i) { return IntArg(call, i, 0) == 1; }

// (x, y) of arguments i and i + 1 with the draw adjust offset taken off.
TPoint AdjustedPoint(const TNativeCall& call, std::int32_t i) {
    const TPoint adjust = DrawState().adjust;
    return {Wrap32(std::int64_t{ToInt(call.arg(i))} - adjust.x), Wrap32(std::int64_t{ToInt(call.arg(i + 1))} - adjust.y)};
}

void Append(std::unique_ptr<TfSprite> sprite) { ScreenSprites().append(std::move(sprite)); }

void NativeInit(TValue* slot, std::int32_t n, std::int32_t) { TNativeCall(slot, n).setInt(1); }

// native_set(ignored, x, y, pattern [, flip] [, depth = 0]).
void NativeSet(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4) || !DrawFlag()) return;
    Append(std::make_unique<TGrpSprite>(call.receiverObject(), AdjustedPoint(call, 2), IntArg(call, 6, 0),
                                        ToInt(call.arg(4)), FlipArg(call, 5)));
}

// native_setText(x, y, text [, color = white] [, size = 12] [, depth = 0]). A call that
// leaves out the size says so in a message box, even when too short to draw anything.
void NativeSetText(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!DrawFlag()) return;
    if (n < 5) ShowMessage("SetText..." + std::to_string(n));
    if (!call.has(3)) return;
    Append(std::make_unique<TTxtSprite>(call.receiverObject(), AdjustedPoint(call, 1), IntArg(call, 6, 0),
                                        DrawState().font, ColorArg(call, 4), IntArg(call, 5, 12),
                                        ToText(call.arg(3))));
}

// _n_setFont(name [, bold] [, italic] [, underline]): the font of the texts made from now on.
void NativeSetFont(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const auto flag = [&](std::int32_t i) { return call.has(i) && IsTrue(call.arg(i)); };
    DrawState().font = {ToText(call.arg(1)), flag(2), flag(3), flag(4)};
}

// native_textExtent(which, text, size): the height (which not 0) or the width of text in
// the screen canvas's font at size points; 0 while there is no screen canvas.
void NativeTextExtent(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3)) return;
    ICanvas* canvas = DrawState().screenCanvas;
    if (canvas == nullptr) {
        call.setInt(0);
        return;
    }
    TTextStyle& font = DrawState().canvasFont(*canvas);
    font.size = ToInt(call.arg(3));
    const TSize extent = canvas->textExtent(ToText(call.arg(2)), font);
    call.setInt(ToInt(call.arg(1)) != 0 ? extent.height : extent.width);
}

// native_drawLine(x1, y1, x2, y2 [, color = white] [, depth = 0]).
void NativeDrawLine(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4) || !DrawFlag()) return;
    Append(std::make_unique<TLineSprite>(call.receiverObject(), AdjustedPoint(call, 1), AdjustedPoint(call, 3),
                                         IntArg(call, 6, 0), ColorArg(call, 5)));
}

// native_fillRect(x1, y1, x2, y2 [, color = white] [, depth = 0]).
void NativeFillRect(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4) || !DrawFlag()) return;
    Append(std::make_unique<TRectSprite>(call.receiverObject(), AdjustedPoint(call, 1), AdjustedPoint(call, 3),
                                         IntArg(call, 6, 0), ColorArg(call, 5)));
}

// _n_fillPolygon(x, y, count [, color = white] [, depth = 0]): the first count points of
// the polygon table placed from (x, y). A count of 100 or more uses 99 points.
void NativeFillPolygon(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3) || !DrawFlag()) return;
    const TPoint anchor = AdjustedPoint(call, 1);
    std::int32_t count = ToInt(call.arg(3));
    if (count >= kPolygonPoints) count = kPolygonPoints - 1;
    std::vector<TPoint> points;
    const TDrawState& state = DrawState();
    for (std::int32_t i = 0; i < count; ++i) {
        const TPoint p = state.polygon[static_cast<std::size_t>(i)];
        points.push_back({Wrap32(std::int64_t{anchor.x} + p.x), Wrap32(std::int64_t{anchor.y} + p.y)});
    }
    Append(std::make_unique<TPolygonSprite>(call.receiverObject(), anchor, IntArg(call, 5, 0), std::move(points),
                                            ColorArg(call, 4)));
}

// _n_setPolygon(index, x, y): entry index (0 .. 99) of the polygon table; others are ignored.
void NativeSetPolygon(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3)) return;
    const std::int32_t index = ToInt(call.arg(1));
    if (index < 0 || index >= kPolygonPoints) return;
    DrawState().polygon[static_cast<std::size_t>(index)] = {ToInt(call.arg(2)), ToInt(call.arg(3))};
}

// native_free, pset, setMapPat: kept for older scripts; they do nothing.
void NativeNothing(TValue*, std::int32_t, std::int32_t) {}

// native_getPWidth(pattern), native_getPHeight(pattern): 0 when there is no such pattern.
void NativeGetPWidth(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (call.has(1)) call.setInt(Patterns().size(ToInt(call.arg(1))).width);
}

void NativeGetPHeight(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (call.has(1)) call.setInt(Patterns().size(ToInt(call.arg(1))).height);
}

// _n_drawChip(x, y, pattern): draws the pattern into the chip target at once, top-left
// corner at (x, y), frame or no frame, adjust offset or none.
void NativeDrawChip(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3)) return;
    ICanvas* target = DrawState().chipTarget;
    if (target == nullptr) return;
    const std::optional<TPatternRef> found = Patterns().locate(ToInt(call.arg(3)));
    if (!found) return;
    target->blit(found->useKey(), found->elem->rect(), ToInt(call.arg(1)), ToInt(call.arg(2)), false);
}

// _n_drawMapSprite(scrollX, scrollY, width, height [, depth = 10]): a view of the map
// surface at the screen's top-left corner, owned by nobody.
void NativeDrawMapSprite(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4) || !DrawFlag()) return;
    IImageSurface* surface = DrawState().mapSurface;
    if (surface == nullptr) return;
    TMapView view;
    view.surface = surface;
    view.scrollX = ToInt(call.arg(1));
    view.scrollY = ToInt(call.arg(2));
    view.mapWidth = view.viewWidth = ToInt(call.arg(3));
    view.mapHeight = view.viewHeight = ToInt(call.arg(4));
    Append(std::make_unique<TMapSprite>(nullptr, TPoint{0, 0}, IntArg(call, 5, 10), view));
}

// _n_drawDxSprite(x, y, pattern, flip, depth, angle, alpha, scaleX [, scaleY = scaleX]).
void NativeDrawDxSprite(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(8) || !DrawFlag()) return;
    TDxLook look;
    look.angle = ToInt(call.arg(6));
    look.alpha = ToInt(call.arg(7));
    look.scaleX = ToFloat(call.arg(8));
    look.scaleY = call.has(9) ? ToFloat(call.arg(9)) : look.scaleX;
    Append(std::make_unique<TDxGrpSprite>(call.receiverObject(), AdjustedPoint(call, 1), ToInt(call.arg(5)),
                                          ToInt(call.arg(3)), FlipArg(call, 4), look));
}

// setAdjust(x, y): taken off the coordinates of every sprite made from now on.
void NativeSetAdjust(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (call.has(2)) DrawState().adjust = {ToInt(call.arg(1)), ToInt(call.arg(2))};
}

}  // namespace

void RegisterSpriteNatives(TNativeRegistry& natives) {
    constexpr std::string_view kSprite = "classes.scr.Sprite";
    natives.add(kSprite, "native_init", NativeInit);
    natives.add(kSprite, "native_set", NativeSet);
    natives.add(kSprite, "native_setText", NativeSetText);
    natives.add(kSprite, "_n_setFont", NativeSetFont);
    natives.add(kSprite, "native_textExtent", NativeTextExtent);
    natives.add(kSprite, "native_drawLine", NativeDrawLine);
    natives.add(kSprite, "native_fillRect", NativeFillRect);
    natives.add(kSprite, "_n_fillPolygon", NativeFillPolygon);
    natives.add(kSprite, "_n_setPolygon", NativeSetPolygon);
    natives.add(kSprite, "native_free", NativeNothing);
    natives.add(kSprite, "native_getPWidth", NativeGetPWidth);
    natives.add(kSprite, "native_getPHeight", NativeGetPHeight);
    natives.add(kSprite, "_n_drawChip", NativeDrawChip);
    natives.add(kSprite, "_n_drawMapSprite", NativeDrawMapSprite);
    natives.add(kSprite, "_n_drawDxSprite", NativeDrawDxSprite);

    constexpr std::string_view kObject = "classes.lang.Object";
    natives.add(kObject, "setAdjust", NativeSetAdjust);
    natives.add(kObject, "pset", NativeNothing);
    natives.add(kObject, "setMapPat", NativeNothing);
}

}  // namespace varno
