// Joystick polling on the fake sticks: adaptive thresholds, hold counters, buttons modulo 32, unplugged sticks.
#include <gtest/gtest.h>

#include "runtime/Kernel.h"
#include "runtime/host/headless/HeadlessInput.h"
#include "services/input/Joystick.h"

namespace varno {
namespace {

using enum TStickDirection;

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override { sticks() = TJoysticks(); }
    TJoysticks& sticks() { return Joysticks(); }
    THeadlessInput input;
};

TEST_F(JoystickTest, ThresholdsLieHalfwayToTheExtremesSeen) {
    input.setJoystick(0, {32767, 32767, 0});
    EXPECT_EQ(sticks().direction(input, 0, Left), 0);
    EXPECT_EQ(sticks().thresholds(), (std::array<std::int32_t, 4>{26250, 38750, 26250, 38750}));
    input.setJoystick(0, {0, 65535, 0});
    EXPECT_EQ(sticks().direction(input, 0, Left), 1);
    EXPECT_EQ(sticks().direction(input, 0, Down), 1);
    input.setJoystick(0, {65535, 0, 0});
    sticks().poll(input, 0);
    EXPECT_EQ(sticks().thresholds(), (std::array<std::int32_t, 4>{16383, 49151, 16383, 49151}));
    EXPECT_EQ(sticks().lastX(), 65535);
}

TEST_F(JoystickTest, CountersCountCallsWhileHeldAndButtonsWrapAtThirtyTwo) {
    input.setJoystick(1, {0, 32767, 1u << 1});
    EXPECT_EQ(sticks().direction(input, 3, Left), 1);  // any odd number is stick 1
    EXPECT_EQ(sticks().direction(input, 1, Left), 2);  // two calls in one frame count two
    EXPECT_EQ(sticks().button(input, 1, 33), 1);        // button 33 is button 1
    EXPECT_EQ(sticks().button(input, 1, 1), 2);
    EXPECT_EQ(sticks().button(input, 1, 0), 0);
    input.setJoystick(1, {32767, 32767, 0});
    EXPECT_EQ(sticks().direction(input, 1, Left), 0);
    EXPECT_EQ(sticks().direction(input, 0, Left), 0);  // stick 0 is not plugged in
}

TEST_F(JoystickTest, AnUnpluggedStickKeepsItsLastReading) {
    input.setJoystick(0, {0, 100, 1});
    EXPECT_EQ(sticks().direction(input, 0, Left), 1);
    input.unplugJoystick(0);
    EXPECT_EQ(sticks().direction(input, 0, Left), 2);  // flags stay as last read
    EXPECT_EQ(sticks().lastY(), 100);
}

}  // namespace
}  // namespace varno
