// The natives of Window, over the run's game screen; without a screen they do nothing.
#include "graphics/screen/WindowNatives.h"

#include "graphics/screen/GameScreen.h"
#include "runtime/NativeContract.h"
#include "runtime/NativeRegistry.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// _n_setSize(width, height, resizable)
void NativeSetSize(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    TGameScreen* screen = CurrentScreen();
    // With fewer than three arguments, or when no screen exists, the call returns and changes
    // nothing; arguments are read from index 1, and the third counts as resizable if the script
    // value is true.
    if (!call.has(3) || screen == nullptr) return;
    screen->setSize(ToInt(call.arg(1)), ToInt(call.arg(2)), IsTrue(call.arg(3)));
}

// _n_setPos(x, y)
void NativeSetPos(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    TGameScreen* screen = CurrentScreen();
    if (!call.has(2) || screen == nullptr) return;
    screen->setPosition(ToInt(call.arg(1)), ToInt(call.arg(2)));
}

// _n_setDrawMode(mode): 1, 2 or 3.
void NativeSetDrawMode(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    TGameScreen* screen = CurrentScreen();
    if (!call.has(1) || screen == nullptr) return;
    // Any integer is passed on unchecked; setDrawMode ignores values other than 1, 2 or 3, so a
    // mode of 4 leaves the current method as it was.
    screen->setDrawMode(ToInt(call.arg(1)));
}

}  // namespace

void RegisterWindowNatives(TNativeRegistry& natives) {
    // Each native is filed under the script class Window by the name scripts call it with.
    natives.add("Window", "_n_setSize", NativeSetSize);
    natives.add("Window", "_n_setPos", NativeSetPos);
    natives.add("Window", "_n_setDrawMode", NativeSetDrawMode);
}

}  // namespace varno
