// Comparing the live input before and after the gap between two passes.
#include "services/replay/LiveCapture.h"

#include "services/dialogs/Dialogs.h"

namespace varno {
namespace {

// The key codes of the left and right buttons, which the mouse events carry. The middle
// and side buttons (4, 5, 6) have no mouse event of their own and go as keys.
bool IsMouseKey(std::size_t code) { return code == 1 || code == 2; }

// Two readings match when both are absent, or both are present with the same position and buttons.
// One present and one absent differ, so a stick appearing or vanishing is an event.
bool SameReading(const std::optional<TJoystickReading>& a, const std::optional<TJoystickReading>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y && a->buttons == b->buttons);
}

}  // namespace

TLiveCapture::TState TLiveCapture::read() {
    TState state;
    IKeyState& keys = m_input.keys();
    for (std::size_t code = 0; code < state.keys.size(); ++code) {
        // Codes 1 and 2 stay false in every state, so the left and right buttons never make key
        // events; they come only from the mouse state.
        if (!IsMouseKey(code)) state.keys[code] = keys.isDown(static_cast<std::int32_t>(code));
    }
    state.mouse = m_input.mouse();
    for (int stick = 0; stick < kJoysticks; ++stick) state.sticks[static_cast<std::size_t>(stick)] = m_input.readJoystick(stick);
    TDialogs& dialogs = Dialogs();
    // Only whether each dialog is open is kept here. Its answer is read from the dialogs once
    // changes() sees it closed.
    state.inputOpen = dialogs.input().open;
    state.selectOpen = dialogs.select().open;
    state.editing = dialogs.editor().editing;
    return state;
}

void TLiveCapture::settle() { m_seen = read(); }

std::vector<TInputEvent> TLiveCapture::changes(std::int64_t frame) {
    // Before the first settle(), m_seen is all false with no stick readings, so keys already held
    // and sticks already present come as events.
    const TState now = read();
    std::vector<TInputEvent> events;
    const auto add = [&](TInputEventKind kind) -> TInputEvent& {
        TInputEvent& event = events.emplace_back();
        event.frame = frame;
        event.kind = kind;
        return event;
    };
    // Events come in a fixed order: keys by ascending code, then the move, the left and then the
    // right button, sticks by index, and last the input, select and edit answers.
    for (std::size_t code = 0; code < now.keys.size(); ++code) {
        if (now.keys[code] == m_seen.keys[code]) continue;
        add(now.keys[code] ? TInputEventKind::KeyDown : TInputEventKind::KeyUp).key = static_cast<std::int32_t>(code);
    }
    // One move carries the new absolute position, whether x, y or both changed.
    if (now.mouse.x != m_seen.mouse.x || now.mouse.y != m_seen.mouse.y) {
        TInputEvent& move = add(TInputEventKind::MouseMove);
        move.x = now.mouse.x;
        move.y = now.mouse.y;
    }
    const auto button = [&](bool was, bool is, TMouseButton which) {
        if (was != is) add(is ? TInputEventKind::Press : TInputEventKind::Release).button = which;
    };
    button(m_seen.mouse.left, now.mouse.left, TMouseButton::Left);
    button(m_seen.mouse.right, now.mouse.right, TMouseButton::Right);
    for (std::size_t stick = 0; stick < now.sticks.size(); ++stick) {
        if (SameReading(now.sticks[stick], m_seen.sticks[stick])) continue;
        TInputEvent& event = add(TInputEventKind::Joystick);
        // The stick's index travels in key. When ok is false the stick gave no reading, and the
        // position and buttons are left unset.
        event.key = static_cast<std::int32_t>(stick);
        event.ok = now.sticks[stick].has_value();
        if (event.ok) {
            event.stickX = now.sticks[stick]->x;
            event.stickY = now.sticks[stick]->y;
            event.stickButtons = now.sticks[stick]->buttons;
        }
    }
    // A dialog the game left open and finds closed was answered by the player.
    TDialogs& dialogs = Dialogs();
    if (m_seen.inputOpen && !now.inputOpen) {
        TInputEvent& answer = add(TInputEventKind::DialogAnswer);
        answer.dialog = 0;
        // Only status 1 counts as confirmed. The text is taken either way, but FormatEvent writes
        // no text for a cancelled input.
        answer.ok = dialogs.input().status == 1;
        answer.text = dialogs.input().text;
    }
    if (m_seen.selectOpen && !now.selectOpen) {
        TInputEvent& answer = add(TInputEventKind::DialogAnswer);
        answer.dialog = 1;
        // A status of zero or below becomes 0; for example, -1 is recorded as 0.
        answer.choice = dialogs.select().status > 0 ? dialogs.select().status : 0;
    }
    if (m_seen.editing && !now.editing) {
        const TFormFlatEdit& editor = dialogs.editor();
        TInputEvent& answer = add(TInputEventKind::DialogAnswer);
        answer.dialog = 2;
        // The text comes from whichever field matches the editor's mode.
        answer.text = editor.singleLine ? editor.singleText : editor.multiText;
    }
    // Settling here means each difference is reported once.
    m_seen = now;
    return events;
}

}  // namespace varno
