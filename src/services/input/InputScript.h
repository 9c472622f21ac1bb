// TInputScript: keys and mouse events read from a text file and played back frame by frame in headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace varno {

class THeadlessInput;

// A line of an input script that cannot be read; the text is "FILE:LINE: what is wrong".
class EInputScript : public EVarno {
public:
    explicit EInputScript(const std::string& message) : EVarno(message) {}
};

enum class TInputEventKind { KeyDown, KeyUp, MouseMove, Press, Release, DialogAnswer, Joystick };
enum class TMouseButton { Left, Right };

// One event: at the start of frame `frame` (0 is the first frame of the run).
struct TInputEvent {
    std::int64_t frame = 0;
    TInputEventKind kind = TInputEventKind::KeyDown;
    std::int32_t key = 0;          // KeyDown, KeyUp: the key code getkey knows (0 .. 255)
    std::int32_t x = 0;            // MouseMove: game pixels
    std::int32_t y = 0;
    TMouseButton button = TMouseButton::Left;  // Press, Release
    // DialogAnswer: 0 the input box, 1 the select box, 2 the text editor; OK or cancel (input
    // box); the button, 0 for the close box (select box); the text typed (Shift-JIS).
    std::int32_t dialog = 0;
    bool ok = true;
    std::int32_t choice = 0;
    std::string text;
    // Joystick: stick 0 or 1 (in key) gives reading from now on, or is unplugged (ok false).
    std::int32_t stickX = 32767;
    std::int32_t stickY = 32767;
    std::uint32_t stickButtons = 0;
    int line = 0;                  // the line of the file, for messages
};

// The file's events in the order they happen (by frame, then by line).
//
// One event a line, the frame number first:
//   10 key 39 down      # key 39 (right arrow) goes down at frame 10
//   40 key 39 up
//   60 mouse 120 80     # the pointer moves to (120, 80)
//   61 press left       # the left (or right) button goes down where the pointer is
//   62 release left
//   70 input ok Ann Lee # the input box answers "OK" with the text "Ann Lee" (UTF-8 here)
//   71 input cancel     # ... or "Cancel"
//   72 select 3         # the select box's button 3 is pressed (close: its close box)
//   73 edit some text   # the text editor gets the text and closes
//   80 joy 0 65535 32767 1   # stick 0 reads x 65535, y 32767, button 0 down
//   90 joy 0 off             # stick 0 is unplugged
// "#" starts a comment; blank lines are skipped. Frames need not be in order. A dialog
// opened when its answer has been played takes it at once; one opened with no answer in
// the rest of the script closes with its cancel status.
class TInputScript {
public:
    // Reads text; fileName only names the file in messages. Throws EInputScript.
    static TInputScript Parse(std::string_view text, const std::string& fileName);
    // Reads the file at path; throws EInputScript when it cannot be read or parsed.
    static TInputScript Load(const std::string& path);

    // A script of the given events (a recording's); they are put in frame order, events
    // of one frame keeping their order.
    static TInputScript FromEvents(std::vector<TInputEvent> events);

    const std::vector<TInputEvent>& events() const { return m_events; }

private:
    std::vector<TInputEvent> m_events;
};

// Where played mouse events go besides the fake input's state: the game screen's
// handlers, which test the sprites under the pointer and call the scripts.
struct TPointerTarget {
    std::function<void(std::int32_t x, std::int32_t y, bool left, bool right)> move;
    std::function<void(std::int32_t x, std::int32_t y, bool left, bool right)> press;
    std::function<void(std::int32_t x, std::int32_t y, bool left, bool right)> release;  // the released buttons
};

// Plays a script into the headless input, one frame at a time.
class TInputPlayer {
public:
    TInputPlayer(TInputScript script, THeadlessInput& input, TPointerTarget pointer);

    // Applies every event of frame `frame` and of the frames before it not yet played
    // (a frame is played once; calls with smaller numbers play nothing).
    void playFrame(std::int64_t frame);

    const TInputScript& script() const { return m_script; }

    // Called with every event as it is applied (a recording keeps them); empty: nothing.
    std::function<void(const TInputEvent&)> onPlay;

private:
    TInputScript m_script;
    THeadlessInput& m_input;
    TPointerTarget m_pointer;
    std::size_t m_next = 0;
    bool m_announced = false;  // the dialogs know which answers are to come
};

}  // namespace varno
