// IInput: the keyboard, the mouse and the joysticks, as the input natives read them.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/input/KeyState.h"

namespace varno {

// The mouse in the game area's coordinates: pixels from the main window's client origin
// (the screen subtracts its full-screen centring offsets itself).
struct TMouseState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
};

// One reading of a joystick: two axes from 0 to 65535 (32767 at rest) and 32 buttons,
// bit i set while button i is down.
struct TJoystickReading {
    std::int32_t x = 32767;
    std::int32_t y = 32767;
    std::uint32_t buttons = 0;
};

constexpr int kJoysticks = 2;

// What the input natives and getkey ask of the platform.
class IInput {
public:
    virtual ~IInput() = default;

    // The key state behind getkey; the mouse buttons also answer as key codes 1, 2 and 4.
    virtual IKeyState& keys() = 0;

    virtual TMouseState mouse() = 0;
    // Moves the pointer to (x, y) of the game area.
    virtual void moveMouse(std::int32_t x, std::int32_t y) = 0;
    // Shows or hides the pointer over the whole application.
    virtual void showCursor(bool visible) = 0;

    // Reads joystick stick (0 or 1). Empty when the read fails: no such stick, or it is
    // not plugged in.
    virtual std::optional<TJoystickReading> readJoystick(int stick) = 0;
};

}  // namespace varno
