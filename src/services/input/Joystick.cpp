// Joystick polling: the adaptive thresholds and the hold counters of directions and buttons.
#include "services/input/Joystick.h"

#include <algorithm>

namespace varno {

// Each threshold lies halfway between the centre of the range seen and that edge. With the
// starting range 20000 to 45000, the centre is 32500, left is 26250 and right is 38750.
std::array<std::int32_t, 4> TJoysticks::thresholds() const {
    const std::int32_t centreX = (m_maxX + m_minX) / 2;
    const std::int32_t centreY = (m_maxY + m_minY) / 2;
    return {(m_minX + centreX) / 2, (m_maxX + centreX) / 2, (m_minY + centreY) / 2, (m_maxY + centreY) / 2};
}

void TJoysticks::poll(IInput& input, int stick) {
    const std::optional<TJoystickReading> reading = input.readJoystick(stick);
    if (!reading) return;
    // Clamping keeps the range, and therefore the thresholds, within 0 .. 65535.
    const std::int32_t x = std::clamp(reading->x, 0, 65535);
    const std::int32_t y = std::clamp(reading->y, 0, 65535);
    // Both sticks share one range, and it only ever widens.
    m_maxX = std::max(m_maxX, x);
    m_minX = std::min(m_minX, x);
    m_maxY = std::max(m_maxY, y);
    m_minY = std::min(m_minY, y);
    const auto t = thresholds();
    TStick& s = m_sticks[static_cast<std::size_t>(stick)];
    // The flags follow the order of TStickDirection: left, right, up, down.
    s.held = {x < t[0], x > t[1], y < t[2], y > t[3]};
    s.buttonBits = reading->buttons;
    m_last = {x, y, reading->buttons};
}

std::int32_t TJoysticks::direction(IInput& input, int stick, TStickDirection which) {
    stick &= 1;
    poll(input, stick);
    TStick& s = m_sticks[static_cast<std::size_t>(stick)];
    const auto i = static_cast<std::size_t>(which);
    // The counter counts consecutive calls while held and drops to 0 on the first call that finds
    // the direction released.
    s.counters[i] = s.held[i] ? s.counters[i] + 1 : 0;
    return s.counters[i];
}

std::int32_t TJoysticks::button(IInput& input, int stick, std::int32_t button) {
    stick &= 1;
    poll(input, stick);
    TStick& s = m_sticks[static_cast<std::size_t>(stick)];
    // The value is taken as unsigned before the modulo, so -1 becomes 4294967295 and selects
    // button 31.
    const auto b = static_cast<std::size_t>(static_cast<std::uint32_t>(button) % 32u);
    s.buttons[b] = (s.buttonBits >> b) & 1u ? s.buttons[b] + 1 : 0;
    return s.buttons[b];
}

TJoysticks& Joysticks() { return Kernel().part<TJoysticks>(); }

}  // namespace varno
