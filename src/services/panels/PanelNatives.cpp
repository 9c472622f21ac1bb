// The Panel natives: sprite kinds drawn at once onto a panel, copies, saves and loads, and map sprites that show it.
#include "services/panels/PanelNatives.h"

#include <unistd.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Path.h"
#include "graphics/image/ImageFile.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/ShapeSprites.h"
#include "graphics/sprite/SpriteList.h"
#include "graphics/sprite/TxtSprite.h"
#include "resources/SystemPath.h"
#include "resources/project/PrjManager.h"
#include "runtime/NativeRegistry.h"
#include "runtime/RTTI.h"
#include "runtime/Symbols.h"
#include "runtime/natives/NativeSupport.h"
#include "services/files/ScriptFileDir.h"
#include "services/panels/Panel.h"
#include "services/panels/PanelSprite.h"

namespace varno {
namespace {

// Arguments that were not given count as null (0); optional ones take their defaults.
std::int32_t IntArg(const TNativeCall& call, std::int32_t i, std::int32_t absent = 0) {
    // Converts with ToInt only when the argument was given, so a missing optional argument takes
    // the given default.
    return call.has(i) ? ToInt(call.arg(i)) : absent;
}

// The live panel in argument i, or null (not a panel, or freed): the natives then do nothing.
TPanel* PanelArg(const TNativeCall& call, std::int32_t i) {
    if (!call.has(i)) return nullptr;
    // NativeOf yields null for a value that holds no TPanel; a freed husk is treated the same as
    // that.
    TPanel* panel = NativeOf<TPanel>(call.arg(i));
    return panel != nullptr && !panel->freed() ? panel : nullptr;
}

TPoint PointArg(const TNativeCall& call, std::int32_t i) { return {IntArg(call, i), IntArg(call, i + 1)}; }

void NativeInit(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    // A size out of range throws from the TPanel constructor, so no object is attached to the
    // receiver.
    call.setNative(new TPanel(ToInt(call.arg(1)), ToInt(call.arg(2))));
}

void NativeFree(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (TPanel* panel = PanelArg(call, 1)) panel->free();
}

void NativeResize(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    const std::int64_t width = IntArg(call, 2);
    const std::int64_t height = IntArg(call, 3);
    // A panel that is already big enough in both directions is returned unchanged, so resize never
    // shrinks.
    if (panel->width() >= width && panel->height() >= height) {
        call.assign(call.arg(1));
        return;
    }
    // Rounds up to the next multiple of 32 strictly above the request: 100 gives 128, 96 also
    // gives 128, and a missing height (0) gives 32.
    const std::int64_t newWidth = (width + 32) / 32 * 32;
    const std::int64_t newHeight = (height + 32) / 32 * 32;
    // The size is checked in 64 bits before the narrowing casts, so a huge request throws instead
    // of wrapping.
    CheckPanelSize(newWidth, newHeight);
    auto* grown = new TPanel(static_cast<std::int32_t>(newWidth), static_cast<std::int32_t>(newHeight));
    // The old pixels go to the top-left and the key is carried over; then the old panel is freed
    // so stale references to it see a husk.
    grown->put(panel->pixels(), 0, 0);
    grown->setTransparentColor(panel->transparentColor());
    panel->free();
    call.setNative(grown);
}

void NativeWidth(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TPanel* panel = PanelArg(call, 1);
    // Answers 0 for a freed panel or a value that is not a panel.
    call.setInt(panel != nullptr ? panel->width() : 0);
}

void NativeHeight(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TPanel* panel = PanelArg(call, 1);
    call.setInt(panel != nullptr ? panel->height() : 0);
}

void NativeSetTransparentColor(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    // Only the low 24 bits are kept: 0x12345678 becomes 0x345678.
    if (TPanel* panel = PanelArg(call, 1)) panel->setTransparentColor(ToInt(call.arg(2)) & 0xFFFFFF);
}

// The colour of a pixel; -1 outside the panel.
void NativeGetPixel(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    const std::int32_t x = ToInt(call.arg(2));
    const std::int32_t y = ToInt(call.arg(3));
    if (x < 0 || y < 0 || x >= panel->width() || y >= panel->height()) {
        call.setInt(-1);
        return;
    }
    call.setInt(static_cast<std::int32_t>(panel->pixels().colorAt(x, y)));
}

void NativeDrawSprite(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    const bool flip = call.has(5) && IsTrue(call.arg(5));
    // The sprite has no owner and depth 0, and it is drawn straight onto the canvas instead of
    // going into the screen list; canvas() drops the snapshot.
    TGrpSprite(nullptr, PointArg(call, 2), 0, ToInt(call.arg(4)), flip).Draw(panel->canvas());
}

void NativeDrawDxSprite(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(4)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    TDxLook look;
    // Drawn fully opaque.
    look.alpha = 255;
    look.angle = IntArg(call, 6);
    look.scaleX = call.has(7) ? ToFloat(call.arg(7)) : 0.0;
    // A missing scaleX is 0.0; a missing scaleY takes whatever scaleX is.
    look.scaleY = call.has(8) ? ToFloat(call.arg(8)) : look.scaleX;
    const bool flip = call.has(5) && IsTrue(call.arg(5));
    TDxGrpSprite(nullptr, PointArg(call, 2), 0, ToInt(call.arg(4)), flip, look).Draw(panel->canvas());
}

void NativeDrawLine(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(6)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    // Arguments 2-3 and 4-5 are the two points and argument 6 is the colour.
    TLineSprite(nullptr, PointArg(call, 2), PointArg(call, 4), 0, static_cast<TColor>(ToInt(call.arg(6))))
        .Draw(panel->canvas());
}

void NativeFillRect(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(6)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    TRectSprite(nullptr, PointArg(call, 2), PointArg(call, 4), 0, static_cast<TColor>(ToInt(call.arg(6))))
        .Draw(panel->canvas());
}

// The polygon table's first count points from the anchor; the anchor, unlike the other
// panel natives' coordinates, has the draw adjust offset taken off.
void NativeFillPolygon(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(5)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    const TDrawState& state = DrawState();
    // The subtraction is done in 64 bits and wrapped back to 32 bits, the same way as in
    // NativeDraw.
    const TPoint anchor{Wrap32(std::int64_t{ToInt(call.arg(2))} - state.adjust.x),
                        Wrap32(std::int64_t{ToInt(call.arg(3))} - state.adjust.y)};
    std::int32_t count = ToInt(call.arg(4));
    // At most kPolygonPoints - 1 points are taken; a zero or negative count leaves the list empty
    // because the loop never runs.
    if (count >= kPolygonPoints) count = kPolygonPoints - 1;
    std::vector<TPoint> points;
    for (std::int32_t i = 0; i < count; ++i) {
        const TPoint p = state.polygon[static_cast<std::size_t>(i)];
        // Each table entry is an offset from the anchor, added with 32-bit wrap.
        points.push_back({Wrap32(std::int64_t{anchor.x} + p.x), Wrap32(std::int64_t{anchor.y} + p.y)});
    }
    TPolygonSprite(nullptr, anchor, 0, std::move(points), static_cast<TColor>(ToInt(call.arg(5))))
        .Draw(panel->canvas());
}

void NativeDrawText(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(6)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    // The text is argument 4, the colour argument 5, and the font comes from the shared draw
    // state.
    TTxtSprite(nullptr, PointArg(call, 2), 0, DrawState().font, static_cast<TColor>(ToInt(call.arg(5))),
               ToInt(call.arg(6)), ToText(call.arg(4)))
        .Draw(panel->canvas());
}

void NativeCopyRect(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(10)) return;
    TPanel* target = PanelArg(call, 1);
    TPanel* source = PanelArg(call, 6);
    if (target == nullptr || source == nullptr) return;
    const TRect to{ToInt(call.arg(2)), ToInt(call.arg(3)), ToInt(call.arg(4)), ToInt(call.arg(5))};
    const TRect from{ToInt(call.arg(7)), ToInt(call.arg(8)), ToInt(call.arg(9)), ToInt(call.arg(10))};
    // A snapshot first: the source may be the target itself.
    const std::shared_ptr<TImageSurface> picture = source->snapshot();
    ICanvas& canvas = target->canvas();
    // Equal sizes give a plain blit; otherwise the source area is scaled into the target rectangle
    // through blitRotated with angle 0 and alpha 255, centred on the middle of the target
    // rectangle.
    if (to.width() == from.width() && to.height() == from.height()) {
        canvas.blit(*picture, from, to.left, to.top, false);
    } else {
        canvas.blitRotated(*picture, from, to.left + to.width() / 2, to.top + to.height() / 2, to.width(),
                           to.height(), 0, 255);
    }
    // Answers 1 only after drawing; with missing arguments or a dead panel, no result is set.
    call.setInt(1);
}

// The object in the receiver's member "target", owner of the map sprite; null when none.
TfObject* TargetOf(const TNativeCall& call) {
    TfObject* self = call.receiverObject();
    if (self == nullptr) return nullptr;
    // The symbol is interned once, on the first call.
    static const std::int32_t symbol = Intern("target");
    // The cache is local, so every call repeats the member lookup.
    std::int32_t cache = -1;
    const int index = self->rtti()->FindMember(symbol, cache);
    return index >= 0 ? ObjectOf(self->member(index)) : nullptr;
}

void NativeDraw(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // Arguments 2 to 12 are required; argument 13 (rotated) is optional.
    if (!call.has(12)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    TMapView view;
    view.mapWidth = ToInt(call.arg(4));
    view.mapHeight = ToInt(call.arg(5));
    view.scrollX = ToInt(call.arg(6));
    view.scrollY = ToInt(call.arg(7));
    view.viewWidth = ToInt(call.arg(8));
    view.viewHeight = ToInt(call.arg(9));
    view.alpha = ToInt(call.arg(11));
    view.angle = ToInt(call.arg(12));
    view.rotated = call.has(13) && IsTrue(call.arg(13));
    const TPoint adjust = DrawState().adjust;
    const TPoint at{Wrap32(std::int64_t{ToInt(call.arg(2))} - adjust.x),
                    Wrap32(std::int64_t{ToInt(call.arg(3))} - adjust.y)};
    // The sprite shares the panel's current snapshot, so it keeps showing that picture even if the
    // panel is drawn on or freed later.
    ScreenSprites().append(
        std::make_unique<TPanelSprite>(TargetOf(call), at, ToInt(call.arg(10)), view, panel->snapshot()));
}

// The "files" folder of the open project (of the page when no project is open).
std::string PanelFolder() {
    const std::string& project = PrjManager().ProjectFile();
    // With no project open, the page's script-file folder is used.
    if (project.empty()) return ScriptFileDirPath();
    // The "files" folder is resolved next to the project file.
    return HostPath(ResolvePath("files", DirectoryOf(project))).string();
}

bool IsPngName(const std::string& entry) {
    // Matches the extension without regard to ASCII case: "A.PNG" passes, and a name shorter than
    // 4 characters never does.
    if (entry.size() < 4) return false;
    std::string tail = entry.substr(entry.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".png";
}

// _n_save(panel, name, x1, y1, x2, y2): the rectangle as a picture file in the folder, PNG
// for a name ending in ".png", BMP otherwise, replacing an old file atomically.
void NativeSave(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(6)) return;
    TPanel* panel = PanelArg(call, 1);
    if (panel == nullptr) return;
    std::string name = ToText(call.arg(2));
    // An empty name falls back to "untitled"; NativeLoad does the same, so the two find the same
    // file.
    if (name.empty()) name = "untitled";
    // The folder is created when it is missing; writableEntry gives no entry for a refused name,
    // and 0 is returned.
    const TScriptFileDir dir(PanelFolder(), TScriptFileDir::TCreate::Yes);
    const std::optional<std::string> entry = dir.writableEntry(name);
    if (!entry) {
        call.setInt(0);
        return;
    }
    TRect rect{ToInt(call.arg(3)), ToInt(call.arg(4)), ToInt(call.arg(5)), ToInt(call.arg(6))};
    // The rectangle is clamped to the panel: on a 100-pixel-wide panel, -10 to 150 becomes 0 to
    // 100.
    rect.left = std::clamp(rect.left, 0, panel->width());
    rect.right = std::clamp(rect.right, 0, panel->width());
    rect.top = std::clamp(rect.top, 0, panel->height());
    rect.bottom = std::clamp(rect.bottom, 0, panel->height());
    // A rectangle that is empty after clamping saves nothing and answers 0.
    if (rect.width() <= 0 || rect.height() <= 0) {
        call.setInt(0);
        return;
    }
    TImage part;
    part.width = rect.width();
    part.height = rect.height();
    part.pixels.reserve(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height));
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        for (std::int32_t x = rect.left; x < rect.right; ++x) part.pixels.push_back(panel->pixels().at(x, y));
    }
    // Data goes into the atomic file and reaches the entry only through commit below.
    TAtomicFile file(dir.fd(), *entry);
    bool ok = file.open();
    if (ok && IsPngName(*entry)) {
        try {
            // The PNG writer takes a path, so it is handed the procfs path of the atomic file's
            // open descriptor; any EVarno it throws turns into failure.
            WritePngFile("/proc/self/fd/" + std::to_string(file.fd()), part);
        } catch (const EVarno&) {
            ok = false;
        }
    } else if (ok) {
        const std::string bytes = EncodeBmp(part);
        ok = file.write(bytes.data(), bytes.size());
    }
    // commit is only reached when opening and writing succeeded; 1 means the file was replaced.
    call.setInt(ok && file.commit() ? 1 : 0);
}

// _n_load(panel, name): a new panel holding the picture (BMP or PNG, told by its bytes),
// the old one freed; 0 and the old panel kept when the name is refused or the file unread.
void NativeLoad(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    // A dead or missing panel argument does not stop the load; a new panel is still made.
    TPanel* panel = PanelArg(call, 1);
    std::string name = ToText(call.arg(2));
    if (name.empty()) name = "untitled";
    // Reading never creates the folder.
    const TScriptFileDir dir(PanelFolder(), TScriptFileDir::TCreate::No);
    const int fd = dir.openRead(name);
    if (fd < 0) {
        call.setInt(0);
        return;
    }
    std::string bytes;
    char buffer[65536];
    // Reads in 64 KiB chunks and stops once more than 2^28 bytes (256 MiB) have been gathered; a
    // read error (-1) ends the loop the same way as the end of the file.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > (std::size_t{1} << 28)) break;
    }
    ::close(fd);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> span(data, bytes.size());
    try {
        // Bytes 1-3 equal to "PNG" select the PNG decoder; anything else goes to the BMP decoder,
        // and a decode error or a refused size answers 0.
        const bool png = bytes.size() >= 8 && bytes.compare(1, 3, "PNG") == 0;
        const TImage image = png ? DecodePng(span, name) : DecodeBmp(span, name);
        CheckPanelSize(image.width, image.height);
        auto* loaded = new TPanel(image.width, image.height);
        loaded->put(image, 0, 0);
        // The old panel is freed only after the new one exists, so any failure above leaves it
        // untouched.
        if (panel != nullptr) panel->free();
        call.setNative(loaded);
    } catch (const EVarno&) {
        call.setInt(0);
    }
}

}  // namespace

void RegisterPanelNatives(TNativeRegistry& natives) {
    constexpr std::string_view kPanel = "Panel";
    // Every native is registered under the class name "Panel".
    natives.add(kPanel, "_n_init", NativeInit);
    natives.add(kPanel, "_n_free", NativeFree);
    natives.add(kPanel, "_n_resize", NativeResize);
    natives.add(kPanel, "_n_regetWidth", NativeWidth);
    natives.add(kPanel, "_n_regetHeight", NativeHeight);
    natives.add(kPanel, "_n_setTransparentColor", NativeSetTransparentColor);
    natives.add(kPanel, "_n_getPixel", NativeGetPixel);
    natives.add(kPanel, "_n_drawSprite", NativeDrawSprite);
    natives.add(kPanel, "_n_drawDxSprite", NativeDrawDxSprite);
    natives.add(kPanel, "_n_drawLine", NativeDrawLine);
    natives.add(kPanel, "_n_fillRect", NativeFillRect);
    natives.add(kPanel, "_n_fillPolygon", NativeFillPolygon);
    natives.add(kPanel, "_n_drawText", NativeDrawText);
    natives.add(kPanel, "_n_copyRect", NativeCopyRect);
    natives.add(kPanel, "_n_draw", NativeDraw);
    natives.add(kPanel, "_n_save", NativeSave);
    natives.add(kPanel, "_n_load", NativeLoad);
}

}  // namespace varno
