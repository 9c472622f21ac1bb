// THeadlessInput: a keyboard, a mouse and two joysticks that tests and headless runs set by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/host/Input.h"

namespace varno {

// Nothing is pressed, the mouse rests at (0, 0) and no joystick is plugged in until a
// caller says otherwise. The key state answers the mouse buttons as key codes 1 (left),
// 2 (right) and 4 (middle), as the window's does.
class THeadlessInput final : public IInput {
public:
    THeadlessInput() : m_keys(*this) {}
    THeadlessInput(const THeadlessInput&) = delete;
    THeadlessInput& operator=(const THeadlessInput&) = delete;

    IKeyState& keys() override { return m_keys; }
    TMouseState mouse() override { return m_mouse; }
    void moveMouse(std::int32_t x, std::int32_t y) override;
    void showCursor(bool visible) override { m_cursorVisible = visible; }
    std::optional<TJoystickReading> readJoystick(int stick) override;

    TFakeKeyboard& keyboard() { return m_keyboard; }
    void setMouse(const TMouseState& mouse) { m_mouse = mouse; }
    bool cursorVisible() const { return m_cursorVisible; }
    // Plugs stick (0 or 1) in with the reading it gives until changed; others are ignored.
    void setJoystick(int stick, const TJoystickReading& reading);
    void unplugJoystick(int stick);

private:
    class TKeys final : public IKeyState {
    public:
        explicit TKeys(THeadlessInput& input) : m_input(input) {}
        bool isDown(std::int32_t code) override;

    private:
        THeadlessInput& m_input;
    };

    TKeys m_keys;
    TFakeKeyboard m_keyboard;
    TMouseState m_mouse;
    bool m_cursorVisible = true;
    std::array<std::optional<TJoystickReading>, kJoysticks> m_joysticks;
};

}  // namespace varno
