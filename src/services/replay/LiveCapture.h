// TLiveCapture: what the player did between two passes of a windowed run, as input events.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/host/Input.h"
#include "services/input/InputScript.h"

namespace varno {

// A window delivers keys, the mouse, the sticks and the dialogs' answers as they come;
// the game sees them only when its next pass runs. So the state the game left at the end
// of a pass is compared with the state at the start of the next one, and each difference
// becomes one event of the input script's kinds, which a replay plays through the
// headless input. The left and right buttons' key codes (1, 2) follow the mouse events;
// the middle and side buttons' (4, 5, 6) are recorded as keys.
class TLiveCapture {
public:
    explicit TLiveCapture(IInput& input) : m_input(input) {}

    // Takes the present state as the one the game has seen (the end of a pass).
    void settle();
    // The differences since settle(), stamped with frame, and settles.
    std::vector<TInputEvent> changes(std::int64_t frame);

private:
    struct TState {
        std::array<bool, 256> keys{};
        TMouseState mouse;
        std::array<std::optional<TJoystickReading>, kJoysticks> sticks;
        bool inputOpen = false;
        bool selectOpen = false;
        bool editing = false;
    };
    TState read();

    IInput& m_input;
    TState m_seen;
};

}  // namespace varno
