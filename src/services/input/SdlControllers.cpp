// Gamepads through SDL's game-controller layer, joysticks without a mapping through the plain joystick layer.
#include "services/input/SdlControllers.h"

#include <SDL.h>

#include <algorithm>

namespace varno {
namespace {

// Shifts a signed SDL axis value up by 32768 into 0..65535: -32768 gives 0, 0 gives 32768 and
// 32767 gives 65535.
std::int32_t AxisTo16(Sint16 v) { return static_cast<std::int32_t>(v) + 32768; }

// Closes whichever handle is open and nulls both, so the slot counts as free in rescan; on a slot
// that is already free it does nothing.
void Close(_SDL_GameController*& pad, _SDL_Joystick*& joystick) {
    if (pad != nullptr) SDL_GameControllerClose(pad);
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    pad = nullptr;
    joystick = nullptr;
}

// When a slot holds a pad, only the pad is asked; a slot with neither handle reads as not
// attached.
bool Attached(_SDL_GameController* pad, _SDL_Joystick* joystick) {
    if (pad != nullptr) return SDL_GameControllerGetAttached(pad) == SDL_TRUE;
    if (joystick != nullptr) return SDL_JoystickGetAttached(joystick) == SDL_TRUE;
    return false;
}

}  // namespace

TSdlControllers::TSdlControllers() {
    // SDL returns 0 on success; m_ready makes addMappings and read give up when the subsystems did
    // not start, and lets the destructor quit only what was started.
    m_ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

TSdlControllers::~TSdlControllers() {
    // Every open device is closed before the subsystems that own the handles are shut down.
    for (TDevice& device : m_devices) Close(device.pad, device.joystick);
    if (m_ready) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

int TSdlControllers::addMappings(const char* file) {
    if (!m_ready) return 0;
    // SDL reports failure as -1; the clamp turns that into 0 added.
    return std::max(SDL_GameControllerAddMappingsFromFile(file), 0);
}

void TSdlControllers::rescan() {
    m_scanned = true;
    // Stamps the scan time that read uses to allow at most one search per 1000 ms.
    m_lastScan = SDL_GetTicks();
    // Refreshes SDL's device state so the attached checks below see devices that were unplugged
    // since the last update.
    SDL_JoystickUpdate();
    for (TDevice& device : m_devices) {
        // Unplugged slots are closed first so that they are free for the devices found below.
        if (!Attached(device.pad, device.joystick)) Close(device.pad, device.joystick);
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // An index whose instance ID an attached slot already holds is skipped, so one device is
        // never opened into two slots.
        const bool known = std::any_of(m_devices.begin(), m_devices.end(),
                                       [id](const TDevice& d) { return d.instance == id && Attached(d.pad, d.joystick); });
        if (known) continue;
        const auto free = std::find_if(m_devices.begin(), m_devices.end(),
                                       [](const TDevice& d) { return d.pad == nullptr && d.joystick == nullptr; });
        // With every slot taken, the remaining devices stay unopened until a later rescan finds a
        // free slot.
        if (free == m_devices.end()) break;
        // Devices with a mapping open as gamepads, others as plain joysticks; if SDL's open
        // returns null, both handles stay null and the same slot is offered to the next index.
        if (SDL_IsGameController(index) == SDL_TRUE) {
            free->pad = SDL_GameControllerOpen(index);
        } else {
            free->joystick = SDL_JoystickOpen(index);
        }
        free->instance = id;
    }
}

std::optional<TJoystickReading> TSdlControllers::read(int stick) {
    if (!m_ready || stick < 0 || stick >= kJoysticks) return std::nullopt;
    TDevice& device = m_devices[static_cast<std::size_t>(stick)];
    // The first read always scans; after that, an empty or unplugged slot triggers a scan only
    // once at least 1000 ms have passed, and the unsigned subtraction stays correct when the tick
    // count wraps.
    if (!m_scanned || (!Attached(device.pad, device.joystick) && SDL_GetTicks() - m_lastScan >= 1000)) rescan();
    // Refreshes the polled state before the axes and buttons below are read.
    SDL_GameControllerUpdate();
    if (!Attached(device.pad, device.joystick)) return std::nullopt;
    TJoystickReading reading;
    if (device.pad != nullptr) {
        SDL_GameController* pad = device.pad;
        reading.x = AxisTo16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        reading.y = AxisTo16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        // A pressed D-pad overrides the stick on that axis; when left and right are both pressed,
        // right wins because it is checked later (the same for up over down).
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) reading.x = 0;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) reading.x = 65535;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) reading.y = 0;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) reading.y = 65535;
        // Bit i of the button mask is position i in this table, so A is bit 0 and Guide is bit 10.
        constexpr SDL_GameControllerButton kButtons[] = {
            SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
            SDL_CONTROLLER_BUTTON_RIGHTSTICK,  SDL_CONTROLLER_BUTTON_GUIDE,
        };
        for (std::size_t i = 0; i < std::size(kButtons); ++i) {
            if (SDL_GameControllerGetButton(pad, kButtons[i])) reading.buttons |= 1u << i;
        }
        // Trigger axes run from 0 to 32767, so a value above 16384 (about half way) sets bit 11
        // for the left trigger and bit 12 for the right.
        if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) reading.buttons |= 1u << 11;
        if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384) reading.buttons |= 1u << 12;
        return reading;
    }
    SDL_Joystick* joystick = device.joystick;
    // A joystick with fewer than two axes leaves x and y at the reading's defaults.
    if (SDL_JoystickNumAxes(joystick) >= 2) {
        reading.x = AxisTo16(SDL_JoystickGetAxis(joystick, 0));
        reading.y = AxisTo16(SDL_JoystickGetAxis(joystick, 1));
    }
    // At most 32 buttons, so the shift 1u << i never reaches 32.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < buttons; ++i) {
        if (SDL_JoystickGetButton(joystick, i)) reading.buttons |= 1u << i;
    }
    return reading;
}

}  // namespace varno
