// Gamepads through SDL's virtual joystick: axes, D-pad, buttons and triggers mapped as the joystick natives read them.
#include <gtest/gtest.h>

#include <SDL.h>

#include "services/input/SdlControllers.h"

namespace varno {
namespace {

TEST(SdlControllers, AVirtualGamepadReadsAsStickZeroAndUnplugsCleanly) {
    TSdlControllers sticks;
    EXPECT_FALSE(sticks.read(0));  // nothing plugged in
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "SDL knows no mapping for its own virtual gamepad";
    SDL_Joystick* virtualStick = SDL_JoystickOpen(index);
    ASSERT_NE(virtualStick, nullptr);
    // Plugging is noticed on a read after the one-second search interval.
    SDL_Delay(1001);
    SDL_JoystickSetVirtualAxis(virtualStick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(virtualStick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(virtualStick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(virtualStick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(virtualStick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickUpdate();
    auto reading = sticks.read(0);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->x, 0);
    EXPECT_EQ(reading->y, 65535);
    EXPECT_EQ(reading->buttons, (1u << 1) | (1u << 7) | (1u << 12));
    EXPECT_FALSE(sticks.read(1));
    // The D-pad overrides the stick.
    SDL_JoystickSetVirtualAxis(virtualStick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(virtualStick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickUpdate();
    reading = sticks.read(0);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->x, 65535);
    SDL_JoystickClose(virtualStick);
    SDL_JoystickDetachVirtual(index);
    SDL_JoystickUpdate();
    EXPECT_FALSE(sticks.read(0));
}

}  // namespace
}  // namespace varno
