// TDialogs: the three modeless script dialogs (input box, select box, text editor) as state that scripts poll.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "runtime/Kernel.h"

namespace varno {

// The input dialog ("Input"): status 0 while open (and before the first opening), 1 after
// "OK", 2 after "Cancel" or any other way of closing.
struct TFormInput {
    std::string caption = "Input";
    std::string label = "Input Strings:";
    std::string text;  // Shift-JIS
    std::int32_t status = 0;
    bool open = false;
};

// The select dialog ("Confirm"): status 0 while open, the number of the button pressed, or
// -1 when it is closed without a button. Button 1 is the default, button 2 the cancel one.
struct TFormYesNo {
    std::string caption = "Confirm";
    std::string label;
    std::array<std::string, 4> buttons{"&Yes", "&No", "", ""};
    std::array<bool, 4> shown{true, true, false, false};
    std::int32_t status = 0;
    bool open = false;
};

// The borderless text editor over the game screen: one single-line and one multi-line box,
// one of them shown; it closes when it loses the focus.
struct TFormFlatEdit {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string fontName;
    std::int32_t fontSize = 12;
    bool singleLine = false;
    std::string singleText;  // Shift-JIS
    std::string multiText;
    bool editing = false;
};

enum class TDialogKind { Input, Select, Editor };

// An answer from an input script: for the input box OK with a text or cancel; for the
// select box a button (1 to 4) or 0 for the close box; for the editor a text, then close.
struct TDialogAnswer {
    TDialogKind kind = TDialogKind::Input;
    bool ok = true;
    std::int32_t button = 0;
    std::string text;
};

// One per kernel context (Dialogs()). Opening never blocks. With a window (interactive()),
// the dialog windows show the state and call press/close/setText. Headless, a dialog takes
// the oldest answer its input script delivered; with none delivered and none still to come
// it closes at once with its cancel status (2 for both boxes), and the editor reports that
// it is not editing.
class TDialogs final : public TKernelPart {
public:
    // InputBox._n_open: the given texts (a null pointer leaves one as it is), then shows.
    void openInput(const std::string* caption, const std::string* label, const std::string* text);
    // SelectBox._n_open: label, caption and the four button texts; 3 and 4 are shown unless
    // their text is "null".
    void openSelect(std::string_view message, std::string_view caption, const std::array<std::string, 4>& texts);
    // TextEditor._n_edit.
    void openEditor(const TFormFlatEdit& placement);

    TFormInput& input() { return m_input; }
    TFormYesNo& select() { return m_select; }
    TFormFlatEdit& editor() { return m_editor; }

    // The user's actions (windows) or a script's answers (headless).
    void closeInput(bool ok);
    void pressSelect(std::int32_t button);  // 1..4; 0 or anything else: closed without a button
    void closeEditor() { m_editor.editing = false; }

    // A window shows the dialogs: openings wait for the user.
    void setInteractive(bool on) { m_interactive = on; }
    bool interactive() const { return m_interactive; }

    // The input script's answers: `expect` counts those still to come (so an opening waits
    // for them), `deliver` hands one over when its frame is played.
    void expect(TDialogKind kind) { ++m_expected[static_cast<std::size_t>(kind)]; }
    void deliver(const TDialogAnswer& answer);

private:
    // Applies the oldest delivered answer of kind if there is one; else, without answers to
    // come, the cancel status. Only headless.
    void answerHeadless(TDialogKind kind);
    void apply(const TDialogAnswer& answer);

    TFormInput m_input;
    TFormYesNo m_select;
    TFormFlatEdit m_editor;
    bool m_interactive = false;
    std::deque<TDialogAnswer> m_delivered;
    std::array<std::int32_t, 3> m_expected{};
};

TDialogs& Dialogs();

}  // namespace varno
