// TJoysticks: two sticks read as four direction flags with thresholds that follow the range seen, and hold counters.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Kernel.h"
#include "runtime/host/Input.h"

namespace varno {

enum class TStickDirection { Left, Right, Up, Down };

// One per kernel context (Joysticks()). Counters count consecutive calls, not frames.
class TJoysticks final : public TKernelPart {
public:
    TJoysticks() = default;
    TJoysticks& operator=(TJoysticks&&) = default;
    // Reads stick (0 or 1) from input: a failed read changes nothing; a good one widens the
    // shared range and sets the stick's direction flags.
    void poll(IInput& input, int stick);

    // The hold counter of a direction after polling: one more while held, else 0.
    std::int32_t direction(IInput& input, int stick, TStickDirection which);
    // The hold counter of button (taken modulo 32) after polling.
    std::int32_t button(IInput& input, int stick, std::int32_t button);
    // The x or y of the last reading of whichever stick was polled last.
    std::int32_t lastX() const { return m_last.x; }
    std::int32_t lastY() const { return m_last.y; }

    // The thresholds now: left, right, up, down.
    std::array<std::int32_t, 4> thresholds() const;

private:
    struct TStick {
        std::array<bool, 4> held{};
        std::array<std::int32_t, 4> counters{};
        std::array<std::int32_t, 32> buttons{};
        std::uint32_t buttonBits = 0;
    };
    std::int32_t m_maxX = 45000;
    std::int32_t m_maxY = 45000;
    std::int32_t m_minX = 20000;
    std::int32_t m_minY = 20000;
    std::array<TStick, kJoysticks> m_sticks;
    TJoystickReading m_last{0, 0, 0};
};

TJoysticks& Joysticks();

}  // namespace varno
