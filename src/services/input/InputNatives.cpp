// The JoyStick and MouseManager natives over the host's input interface.
#include "services/input/InputNatives.h"

#include "runtime/NativeRegistry.h"
#include "runtime/natives/NativeSupport.h"
#include "services/input/Joystick.h"

namespace varno {
namespace {

// The host's input; without one (no host composed) the natives read nothing.
IInput* Input() { return Kernel().host().input; }

// The stick is the argument's low bit, so any integer picks stick 0 or 1: 3 gives 1, and -2 gives
// 0.
int StickArg(const TNativeCall& call, std::int32_t i) { return ToInt(call.arg(i)) & 1; }

// Each direction native is one instantiation of this template. D picks which hold counter
// TJoysticks advances and returns. Without a host input the result is 0 and no counter moves.
template <TStickDirection D>
void NativeDirection(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // When argument 1 is missing, the native returns without setting any result.
    if (!call.has(1)) return;
    IInput* input = Input();
    call.setInt(input != nullptr ? Joysticks().direction(*input, StickArg(call, 1), D) : 0);
}

void NativeGetX(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // A failed or skipped poll leaves the last reading as it was. The result is then the x of
    // whichever stick was last read successfully, which may be the other stick.
    if (IInput* input = Input()) Joysticks().poll(*input, StickArg(call, 1));
    call.setInt(Joysticks().lastX());
}

void NativeGetY(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    if (IInput* input = Input()) Joysticks().poll(*input, StickArg(call, 1));
    call.setInt(Joysticks().lastY());
}

void NativeGetButtons(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    IInput* input = Input();
    // The button number is argument 1 and the stick is argument 2. TJoysticks takes the button
    // number modulo 32.
    call.setInt(input != nullptr ? Joysticks().button(*input, StickArg(call, 2), ToInt(call.arg(1))) : 0);
}

void NativeMoveCursor(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(3)) return;
    // Arguments 2 and 3 are the target x and y. Without a host input the call does nothing.
    if (IInput* input = Input()) input->moveMouse(ToInt(call.arg(2)), ToInt(call.arg(3)));
}

void NativeShowCursor(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    if (IInput* input = Input()) input->showCursor(IsTrue(call.arg(2)));
}

// The pointer in game pixels: the input already takes off the window's client origin and,
// in full screen, the centring offsets.
void NativeRefreshXY(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    IInput* input = Input();
    // The result goes into the globals $mouseX and $mouseY, not into the call's result slot.
    // Without a host input both globals keep their previous values.
    if (input == nullptr) return;
    const TMouseState mouse = input->mouse();
    SetGlobal("$mouseX", TValue::Int(mouse.x));
    SetGlobal("$mouseY", TValue::Int(mouse.y));
}

}  // namespace

// The JoyStick direction natives are the NativeDirection template, one instantiation per
// direction.
void RegisterInputNatives(TNativeRegistry& natives) {
    constexpr std::string_view kJoyStick = "JoyStick";
    natives.add(kJoyStick, "_n_getX", NativeGetX);
    natives.add(kJoyStick, "_n_getY", NativeGetY);
    natives.add(kJoyStick, "_n_left", NativeDirection<TStickDirection::Left>);
    natives.add(kJoyStick, "_n_right", NativeDirection<TStickDirection::Right>);
    natives.add(kJoyStick, "_n_up", NativeDirection<TStickDirection::Up>);
    natives.add(kJoyStick, "_n_down", NativeDirection<TStickDirection::Down>);
    natives.add(kJoyStick, "_n_getButtons", NativeGetButtons);
    constexpr std::string_view kMouse = "MouseManager";
    natives.add(kMouse, "_n_moveCursor", NativeMoveCursor);
    natives.add(kMouse, "_n_showCursor", NativeShowCursor);
    natives.add(kMouse, "_n_refreshXY", NativeRefreshXY);
}

}  // namespace varno
