// TSdlControllers: up to two joysticks through SDL's game-controller layer, read as the joystick natives expect.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/host/Input.h"

struct _SDL_GameController;
struct _SDL_Joystick;

namespace varno {

// Sticks 0 and 1 are the first two devices SDL finds. A device SDL's mapping database knows
// (its built-in table, a gamecontrollerdb.txt given to addMappings, SDL_GAMECONTROLLERCONFIG)
// is read as a gamepad: the left stick, or the D-pad when it is pressed, gives the two axes
// (-32768..32767 becomes 0..65535), and the buttons are numbered A 0, B 1, X 2, Y 3, LB 4,
// RB 5, Back 6, Start 7, left stick 8, right stick 9, Guide 10, left trigger 11, right
// trigger 12 (a trigger counts as pressed past half way). Any other joystick gives its first
// two axes and its first 32 buttons. Unplugged devices read as failed reads; plugging is
// noticed on the next read (at most once a second a search for new devices is made).
class TSdlControllers {
public:
    // Starts SDL's joystick and game-controller subsystems (for as long as the object lives).
    TSdlControllers();
    ~TSdlControllers();
    TSdlControllers(const TSdlControllers&) = delete;
    TSdlControllers& operator=(const TSdlControllers&) = delete;

    // Adds mappings from a gamecontrollerdb.txt file; the number added (0 when none).
    int addMappings(const char* file);

    std::optional<TJoystickReading> read(int stick);

private:
    void rescan();

    struct TDevice {
        _SDL_GameController* pad = nullptr;
        _SDL_Joystick* joystick = nullptr;  // without a mapping
        std::int32_t instance = -1;
    };
    std::array<TDevice, kJoysticks> m_devices{};
    std::uint32_t m_lastScan = 0;
    bool m_scanned = false;
    bool m_ready = false;
};

}  // namespace varno
