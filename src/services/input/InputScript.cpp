// Reading input scripts, and playing their events into the headless input frame by frame.
#include "services/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/Text.h"
#include "runtime/host/headless/HeadlessInput.h"
#include "services/dialogs/Dialogs.h"

namespace varno {
namespace {

// Splits a line (its comment already cut off) into words separated by blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

class TLineReader {
public:
    // Every message starts with this prefix, for example "moves.txt:12: ".
    TLineReader(const std::string& fileName, int line) : m_where(fileName + ":" + std::to_string(line) + ": ") {}

    // fail never returns, so button() needs no return after its last call to it.
    [[noreturn]] void fail(const std::string& what) const { throw EInputScript(m_where + what); }

    // A whole number from lo to hi; what names it in the message.
    std::int64_t number(std::string_view word, const char* what, std::int64_t lo, std::int64_t hi) const {
        std::int64_t value = 0;
        // from_chars accepts a leading '-' but not '+' or blanks. The end check rejects trailing
        // characters such as "12a". A value too large for 64 bits fails here too, with the "whole
        // number" message.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size()) {
            fail(std::string(what) + " must be a whole number, not \"" + std::string(word) + "\"");
        }
        // Both bounds are inclusive.
        if (value < lo || value > hi) {
            fail(std::string(what) + " " + std::string(word) + " is out of range (" + std::to_string(lo) + " to " +
                 std::to_string(hi) + ")");
        }
        return value;
    }

    TMouseButton button(std::string_view word) const {
        if (word == "left") return TMouseButton::Left;
        if (word == "right") return TMouseButton::Right;
        fail("button must be left or right, not \"" + std::string(word) + "\"");
    }

    void expectCount(const std::vector<std::string_view>& words, std::size_t count, const char* form) const {
        // The message quotes the expected form with the FRAME prefix, for example expected "FRAME
        // key CODE down|up".
        if (words.size() != count) fail(std::string("expected \"FRAME ") + form + "\"");
    }

private:
    std::string m_where;
};

// The limit is 1048576, so mouse coordinates from -1048576 to 1048576 are accepted and fit the
// int32 fields.
constexpr std::int64_t kCoordinateLimit = 1 << 20;

// The text after the first `skip` words of line, without surrounding blanks.
std::string RestOf(std::string_view line, std::size_t skip) {
    // Words are skipped by spaces and tabs only. For "70 input ok Ann Lee" with skip 3, the rest
    // is "Ann Lee". Because the comment is already cut off, the text can never contain "#".
    std::size_t i = 0;
    for (std::size_t w = 0; w < skip; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    std::string_view rest = line.substr(i);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
    return Utf8ToSjis(rest);
}

TInputEvent ParseLine(std::string_view line, const std::vector<std::string_view>& words, const TLineReader& reader) {
    TInputEvent event;
    // The frame field is 64-bit, but the script's frames are limited to 0 .. INT32_MAX.
    event.frame = reader.number(words[0], "frame", 0, std::numeric_limits<std::int32_t>::max());
    if (words.size() < 2) reader.fail("an event must follow the frame number (key, mouse, press or release)");
    const std::string_view verb = words[1];
    if (verb == "key") {
        reader.expectCount(words, 4, "key CODE down|up");
        event.key = static_cast<std::int32_t>(reader.number(words[2], "key code", 0, 255));
        if (words[3] == "down") {
            event.kind = TInputEventKind::KeyDown;
        } else if (words[3] == "up") {
            event.kind = TInputEventKind::KeyUp;
        } else {
            reader.fail("a key goes down or up, not \"" + std::string(words[3]) + "\"");
        }
    } else if (verb == "mouse") {
        reader.expectCount(words, 4, "mouse X Y");
        event.kind = TInputEventKind::MouseMove;
        event.x = static_cast<std::int32_t>(reader.number(words[2], "x", -kCoordinateLimit, kCoordinateLimit));
        event.y = static_cast<std::int32_t>(reader.number(words[3], "y", -kCoordinateLimit, kCoordinateLimit));
    } else if (verb == "press" || verb == "release") {
        reader.expectCount(words, 3, verb == "press" ? "press left|right" : "release left|right");
        event.kind = verb == "press" ? TInputEventKind::Press : TInputEventKind::Release;
        event.button = reader.button(words[2]);
    } else if (verb == "input") {
        event.kind = TInputEventKind::DialogAnswer;
        event.dialog = 0;
        // "input ok" with no text answers OK with an empty text. "cancel" must be the last word,
        // or the line fails.
        if (words.size() >= 3 && words[2] == "ok") {
            event.text = RestOf(line, 3);
        } else if (words.size() == 3 && words[2] == "cancel") {
            event.ok = false;
        } else {
            reader.fail("expected \"FRAME input ok TEXT\" or \"FRAME input cancel\"");
        }
    } else if (verb == "select") {
        reader.expectCount(words, 3, "select 1|2|3|4|close");
        event.kind = TInputEventKind::DialogAnswer;
        event.dialog = 1;
        // "close" gives choice 0; otherwise the button must be 1 to 4.
        event.choice = words[2] == "close" ? 0 : static_cast<std::int32_t>(reader.number(words[2], "button", 1, 4));
    } else if (verb == "edit") {
        event.kind = TInputEventKind::DialogAnswer;
        event.dialog = 2;
        // There is no word-count check: "73 edit" answers with an empty text.
        event.text = RestOf(line, 2);
    } else if (verb == "joy") {
        event.kind = TInputEventKind::Joystick;
        // "off" clears ok, which playFrame reads as unplugging; the stick number goes in key.
        if (words.size() == 4 && words[3] == "off") {
            event.key = static_cast<std::int32_t>(reader.number(words[2], "stick", 0, 1));
            event.ok = false;
        } else {
            // The embedded quotes make the message read: expected "FRAME joy STICK X Y BUTTONS" or
            // "FRAME joy STICK off".
            reader.expectCount(words, 6, "joy STICK X Y BUTTONS\" or \"FRAME joy STICK off");
            event.key = static_cast<std::int32_t>(reader.number(words[2], "stick", 0, 1));
            event.stickX = static_cast<std::int32_t>(reader.number(words[3], "x", 0, 65535));
            event.stickY = static_cast<std::int32_t>(reader.number(words[4], "y", 0, 65535));
            event.stickButtons = static_cast<std::uint32_t>(reader.number(words[5], "buttons", 0, 0xFFFFFFFFLL));
        }
    } else {
        reader.fail("unknown event \"" + std::string(verb) +
                    "\" (key, mouse, press, release, input, select, edit or joy)");
    }
    return event;
}

}  // namespace

TInputScript TInputScript::Parse(std::string_view text, const std::string& fileName) {
    TInputScript script;
    int lineNumber = 0;
    std::size_t start = 0;
    // The condition uses <= so that a last line without a newline is still read. Text ending in
    // '\n' yields one more empty line, which is skipped. Empty text gives no events.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        start = end + 1;
        // The comment is cut at the first "#" anywhere in the line, including inside input or edit
        // text.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        const TLineReader reader(fileName, lineNumber);
        TInputEvent event = ParseLine(line, words, reader);
        // The line number is attached after parsing, so ParseLine only sees it through the
        // reader's message prefix.
        event.line = lineNumber;
        script.m_events.push_back(event);
    }
    // Frames may be written in any order; events of one frame keep the file's order.
    std::stable_sort(script.m_events.begin(), script.m_events.end(),
                     [](const TInputEvent& a, const TInputEvent& b) { return a.frame < b.frame; });
    return script;
}

// The events are not checked. Their frames, kinds and line fields are used as given.
TInputScript TInputScript::FromEvents(std::vector<TInputEvent> events) {
    TInputScript script;
    script.m_events = std::move(events);
    std::stable_sort(script.m_events.begin(), script.m_events.end(),
                     [](const TInputEvent& a, const TInputEvent& b) { return a.frame < b.frame; });
    return script;
}

TInputScript TInputScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInputScript(path + ": cannot read the input script");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

TInputPlayer::TInputPlayer(TInputScript script, THeadlessInput& input, TPointerTarget pointer)
    : m_script(std::move(script)), m_input(input), m_pointer(std::move(pointer)) {}

void TInputPlayer::playFrame(std::int64_t frame) {
    const std::vector<TInputEvent>& events = m_script.events();
    // On the first call only, every DialogAnswer in the whole script is announced to Dialogs, each
    // one separately. This happens before any answer is delivered, so a dialog opened before its
    // answer's frame knows one is coming.
    if (!m_announced) {
        m_announced = true;
        for (const TInputEvent& event : events) {
            if (event.kind == TInputEventKind::DialogAnswer) Dialogs().expect(static_cast<TDialogKind>(event.dialog));
        }
    }
    // Events are sorted by frame and m_next only grows. For events at frames 10, 40 and 60,
    // playFrame(50) plays the first two, and a later playFrame(30) plays nothing.
    while (m_next < events.size() && events[m_next].frame <= frame) {
        const TInputEvent& event = events[m_next++];
        // onPlay sees the event before it is applied.
        if (onPlay) onPlay(event);
        // The mouse state is re-read for each event. A press in the same frame as a move therefore
        // uses the moved position.
        TMouseState mouse = m_input.mouse();
        switch (event.kind) {
        case TInputEventKind::KeyDown:
            m_input.keyboard().press(event.key);
            break;
        case TInputEventKind::KeyUp:
            m_input.keyboard().release(event.key);
            break;
        case TInputEventKind::MouseMove:
            mouse.x = event.x;
            mouse.y = event.y;
            m_input.setMouse(mouse);
            if (m_pointer.move) m_pointer.move(mouse.x, mouse.y, mouse.left, mouse.right);
            break;
        case TInputEventKind::Press:
        case TInputEventKind::Release: {
            const bool down = event.kind == TInputEventKind::Press;
            const bool left = event.button == TMouseButton::Left;
            (left ? mouse.left : mouse.right) = down;
            m_input.setMouse(mouse);
            // A press reports both buttons as they are after the change. A release reports only
            // the released button, so releasing right passes left false and right true.
            if (down && m_pointer.press) m_pointer.press(mouse.x, mouse.y, mouse.left, mouse.right);
            if (!down && m_pointer.release) m_pointer.release(mouse.x, mouse.y, left, !left);
            break;
        }
        case TInputEventKind::DialogAnswer: {
            TDialogAnswer answer;
            answer.kind = static_cast<TDialogKind>(event.dialog);
            answer.ok = event.ok;
            answer.button = event.choice;
            answer.text = event.text;
            Dialogs().deliver(answer);
            break;
        }
        case TInputEventKind::Joystick:
            if (event.ok) {
                // The stick number travels in key, and the reading applies until the next joy
                // event for that stick.
                m_input.setJoystick(event.key, {event.stickX, event.stickY, event.stickButtons});
            } else {
                m_input.unplugJoystick(event.key);
            }
            break;
        }
    }
}

}  // namespace varno
