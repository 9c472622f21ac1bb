// Input scripts: reading their lines, the messages for bad ones, and playing them frame by frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/host/headless/HeadlessInput.h"
#include "services/input/InputScript.h"

namespace varno {
namespace {

TEST(InputScript, ReadsEveryKindOfEventInFrameOrder) {
    // The text mixes a comment line, a trailing comment, a blank line, a CRLF ending, a tab
    // separator and frames out of file order, so that one parse checks all of them.
    const TInputScript script = TInputScript::Parse(
        "# a comment line\n"
        "40 key 39 up   # frames need not be in order\n"
        "\n"
        "10 key 39 down\r\n"
        "60\tmouse 120 -8\n"
        "61 press left\n"
        "61 release right\n",
        "in.txt");
    // Events come back sorted by frame: 10, 40, 60, 61, 61, even though frame 40 comes first in
    // the file.
    const std::vector<TInputEvent>& e = script.events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].frame, 10);
    EXPECT_EQ(e[0].kind, TInputEventKind::KeyDown);
    EXPECT_EQ(e[0].key, 39);
    // Line numbers are 1-based and count comment and blank lines: "10 key 39 down" is the fourth
    // line of the text.
    EXPECT_EQ(e[0].line, 4);
    EXPECT_EQ(e[1].kind, TInputEventKind::KeyUp);
    EXPECT_EQ(e[2].kind, TInputEventKind::MouseMove);
    EXPECT_EQ(e[2].x, 120);
    EXPECT_EQ(e[2].y, -8);
    EXPECT_EQ(e[3].kind, TInputEventKind::Press);    // same frame: the file's order
    EXPECT_EQ(e[3].button, TMouseButton::Left);
    EXPECT_EQ(e[4].kind, TInputEventKind::Release);
    EXPECT_EQ(e[4].button, TMouseButton::Right);
    // Empty text is a valid script with no events, not an error.
    EXPECT_TRUE(TInputScript::Parse("", "empty").events().empty());
}

TEST(InputScript, BadLinesAreReportedWithFileAndLine) {
    struct TCase {
        const char* line;
        const char* message;
    };
    // Each bad line is parsed as the second line after a valid first line, so every expected
    // message names in.txt:2; this also shows that the valid line does not stop the error.
    const TCase cases[] = {
        {"x key 39 down", "in.txt:2: frame must be a whole number, not \"x\""},
        {"-1 key 39 down", "in.txt:2: frame -1 is out of range (0 to 2147483647)"},
        {"10", "in.txt:2: an event must follow the frame number (key, mouse, press or release)"},
        {"10 jump", "in.txt:2: unknown event \"jump\" (key, mouse, press, release, input, select, edit or joy)"},
        {"10 joy 2 off", "in.txt:2: stick 2 is out of range (0 to 1)"},
        {"10 joy 0 1 2", "in.txt:2: expected \"FRAME joy STICK X Y BUTTONS\" or \"FRAME joy STICK off\""},
        {"10 joy 0 70000 0 0", "in.txt:2: x 70000 is out of range (0 to 65535)"},
        {"10 key 39", "in.txt:2: expected \"FRAME key CODE down|up\""},
        {"10 key 300 down", "in.txt:2: key code 300 is out of range (0 to 255)"},
        {"10 key 39 held", "in.txt:2: a key goes down or up, not \"held\""},
        {"10 mouse 5", "in.txt:2: expected \"FRAME mouse X Y\""},
        {"10 mouse 5 y", "in.txt:2: y must be a whole number, not \"y\""},
        {"10 press middle", "in.txt:2: button must be left or right, not \"middle\""},
        {"10 release", "in.txt:2: expected \"FRAME release left|right\""},
        {"99999999999999999999 key 1 up", "in.txt:2: frame must be a whole number, not \"99999999999999999999\""},
    };
    for (const TCase& c : cases) {
        try {
            // Parse must throw EInputScript; reaching ADD_FAILURE means the bad line was accepted.
            TInputScript::Parse(std::string("1 key 32 down\n") + c.line + "\n", "in.txt");
            ADD_FAILURE() << c.line << " was accepted";
        } catch (const EInputScript& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.line;
        }
    }
    // A file that cannot be read raises the same exception type as a bad line.
    EXPECT_THROW(TInputScript::Load("/nonexistent/input.txt"), EInputScript);
}

TEST(InputScript, PlaysEachFrameOnceIntoTheKeysAndThePointer) {
    THeadlessInput input;
    std::vector<std::string> calls;
    TPointerTarget pointer;
    // note builds a pointer callback that records its name, the position and the two button flags,
    // so the calls vector shows what the player sent to the pointer target, and in what order.
    auto note = [&calls](const char* what) {
        return [&calls, what](std::int32_t x, std::int32_t y, bool left, bool right) {
            calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                            (left ? "L" : "-") + (right ? "R" : "-"));
        };
    };
    pointer.move = note("move");
    pointer.press = note("press");
    pointer.release = note("release");
    TInputPlayer player(TInputScript::Parse("2 key 39 down\n"
                                            "4 key 39 up\n"
                                            "5 mouse 30 40\n"
                                            "6 press left\n"
                                            "8 release left\n",
                                            "in.txt"),
                        input, pointer);
    // Frame 0 has no events, so nothing changes yet.
    player.playFrame(0);
    EXPECT_FALSE(input.keys().isDown(39));
    player.playFrame(2);
    EXPECT_TRUE(input.keys().isDown(39));
    player.playFrame(5);  // frames 3 to 5 at once: the key goes up, the pointer moves
    EXPECT_FALSE(input.keys().isDown(39));
    EXPECT_EQ(input.mouse().x, 30);
    player.playFrame(6);
    EXPECT_TRUE(input.mouse().left);
    EXPECT_TRUE(input.keys().isDown(1));  // the left button answers as key code 1
    player.playFrame(6);                  // a frame is played once
    player.playFrame(9);
    EXPECT_FALSE(input.mouse().left);
    // Only the mouse lines reach the pointer target; key events do not appear here. The release
    // call still receives left as true.
    EXPECT_EQ(calls, (std::vector<std::string>{"move 30,40 --", "press 30,40 L-", "release 30,40 L-"}));
}

TEST(InputScript, PlugsAndUnplugsJoysticksAndTellsWhatItPlays) {
    THeadlessInput input;
    // An empty pointer target is passed, since joystick events do not use it.
    TInputPlayer player(TInputScript::Parse("3 joy 1 65535 0 5\n7 joy 1 off\n", "in.txt"), input, {});
    int played = 0;
    player.onPlay = [&played](const TInputEvent&) { ++played; };
    player.playFrame(2);
    // Before frame 3 is played, stick 1 reads as unplugged.
    EXPECT_FALSE(input.readJoystick(1).has_value());
    player.playFrame(3);
    const std::optional<TJoystickReading> reading = input.readJoystick(1);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->x, 65535);
    EXPECT_EQ(reading->y, 0);
    EXPECT_EQ(reading->buttons, 5u);
    // Plugging in stick 1 leaves stick 0 unplugged.
    EXPECT_FALSE(input.readJoystick(0).has_value());
    player.playFrame(7);
    EXPECT_FALSE(input.readJoystick(1).has_value());
    // onPlay runs once per event played: one plug at frame 3 and one unplug at frame 7.
    EXPECT_EQ(played, 2);
}

}  // namespace
}  // namespace varno
