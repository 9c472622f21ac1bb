// The headless input devices: state set by hand.
#include "runtime/host/headless/HeadlessInput.h"

namespace varno {
namespace {

// Only sticks 0 and 1 pass, since kJoysticks is 2; reads of any other stick return empty, and the
// setters ignore them.
bool validStick(int stick) { return stick >= 0 && stick < kJoysticks; }

}  // namespace

bool THeadlessInput::TKeys::isDown(std::int32_t code) {
    const TMouseState& mouse = m_input.m_mouse;
    // Mouse buttons are checked before the fake keyboard, so code 1 reads as down while the left
    // button is held, whatever the keyboard holds for that code.
    if ((code == 1 && mouse.left) || (code == 2 && mouse.right) || (code == 4 && mouse.middle)) return true;
    return m_input.m_keyboard.isDown(code);
}

void THeadlessInput::moveMouse(std::int32_t x, std::int32_t y) {
    m_mouse.x = x;
    m_mouse.y = y;
}

std::optional<TJoystickReading> THeadlessInput::readJoystick(int stick) {
    if (!validStick(stick)) return std::nullopt;
    // An unplugged stick holds an empty optional, so reading it fails just as reading a missing
    // stick does.
    return m_joysticks[static_cast<std::size_t>(stick)];
}

void THeadlessInput::setJoystick(int stick, const TJoystickReading& reading) {
    if (validStick(stick)) m_joysticks[static_cast<std::size_t>(stick)] = reading;
}

void THeadlessInput::unplugJoystick(int stick) {
    if (validStick(stick)) m_joysticks[static_cast<std::size_t>(stick)].reset();
}

}  // namespace varno
