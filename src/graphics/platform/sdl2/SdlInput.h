// TSdlInput: the keyboard and the mouse of the SDL window, in the game's pixels.
#pragma once

#include "runtime/host/Input.h"
#include "services/input/SdlControllers.h"
#include "services/input/SdlKeyState.h"

namespace varno {

class TSdlWindow;

// Joysticks are read through SDL's game-controller layer (services/input/SdlControllers.h).
class TSdlInput final : public IInput {
public:
    explicit TSdlInput(TSdlWindow& window) : m_window(window) {}

    IKeyState& keys() override { return m_keys; }
    TMouseState mouse() override;
    void moveMouse(std::int32_t x, std::int32_t y) override;
    void showCursor(bool visible) override;
    std::optional<TJoystickReading> readJoystick(int stick) override { return m_sticks.read(stick); }

private:
    TSdlWindow& m_window;
    TSdlKeyState m_keys;
    TSdlControllers m_sticks;
};

}  // namespace varno
