// The dialogs' state: opening, the statuses, and the answers of headless runs.
#include "services/dialogs/Dialogs.h"

#include <algorithm>

namespace varno {

void TDialogs::openInput(const std::string* caption, const std::string* label, const std::string* text) {
    if (caption != nullptr) m_input.caption = *caption;
    if (label != nullptr) m_input.label = *label;
    if (text != nullptr) m_input.text = *text;
    // Opening resets the status so a poll cannot read the previous answer. Headless,
    // answerHeadless may close the box before this returns.
    m_input.status = 0;
    m_input.open = true;
    answerHeadless(TDialogKind::Input);
}

void TDialogs::openSelect(std::string_view message, std::string_view caption, const std::array<std::string, 4>& texts) {
    m_select.label = message;
    m_select.caption = caption;
    m_select.buttons = texts;
    // Buttons 1 and 2 are always shown; texts of "A", "B", "C", "null" show three buttons.
    m_select.shown = {true, true, texts[2] != "null", texts[3] != "null"};
    m_select.status = 0;
    m_select.open = true;
    answerHeadless(TDialogKind::Select);
}

void TDialogs::openEditor(const TFormFlatEdit& placement) {
    // The placement's texts would overwrite the current ones, so those are saved and put back
    // after the copy; otherwise each _n_edit would clear the editor.
    const std::string single = m_editor.singleText;
    const std::string multi = m_editor.multiText;
    m_editor = placement;
    m_editor.singleText = single;
    m_editor.multiText = multi;
    m_editor.editing = true;
    answerHeadless(TDialogKind::Editor);
}

void TDialogs::closeInput(bool ok) {
    // Only an open box closes, so a second close keeps the first status.
    if (!m_input.open) return;
    m_input.open = false;
    m_input.status = ok ? 1 : 2;
}

void TDialogs::pressSelect(std::int32_t button) {
    if (!m_select.open) return;
    m_select.open = false;
    // A button outside 1..4, or a hidden one, gives -1: pressing 3 after texts[2] was "null" gives
    // -1.
    const bool valid = button >= 1 && button <= 4 && m_select.shown[static_cast<std::size_t>(button - 1)];
    m_select.status = valid ? button : -1;
}

void TDialogs::apply(const TDialogAnswer& answer) {
    switch (answer.kind) {
    case TDialogKind::Input:
        // On cancel the text is left as it was.
        if (answer.ok) m_input.text = answer.text;
        closeInput(answer.ok);
        break;
    case TDialogKind::Select:
        pressSelect(answer.button);
        break;
    case TDialogKind::Editor:
        m_editor.singleText = m_editor.multiText = answer.text;
        closeEditor();
        break;
    }
}

namespace {

bool IsOpen(TDialogs& dialogs, TDialogKind kind) {
    switch (kind) {
    case TDialogKind::Input: return dialogs.input().open;
    case TDialogKind::Select: return dialogs.select().open;
    case TDialogKind::Editor: return dialogs.editor().editing;
    }
    return false;
}

}  // namespace

void TDialogs::answerHeadless(TDialogKind kind) {
    // With a window the user answers, so nothing is applied here.
    if (m_interactive) return;
    // The search is by kind, so a queued answer of another kind does not hold up this one, and the
    // oldest of this kind is taken first.
    const auto it = std::find_if(m_delivered.begin(), m_delivered.end(),
                                 [kind](const TDialogAnswer& a) { return a.kind == kind; });
    if (it != m_delivered.end()) {
        const TDialogAnswer answer = *it;
        m_delivered.erase(it);
        apply(answer);
        return;
    }
    if (m_expected[static_cast<std::size_t>(kind)] > 0) return;  // the script answers later
    switch (kind) {
    case TDialogKind::Input: closeInput(false); break;
    // Button 2 is the cancel button, so the select box ends with status 2, as the input box does.
    case TDialogKind::Select: pressSelect(2); break;
    case TDialogKind::Editor: closeEditor(); break;
    }
}

void TDialogs::deliver(const TDialogAnswer& answer) {
    std::int32_t& expected = m_expected[static_cast<std::size_t>(answer.kind)];
    // The count stops at 0, so an answer nobody expected is still applied or queued.
    if (expected > 0) --expected;
    // An open dialog takes the answer now; otherwise it waits in the queue for the next opening of
    // its kind.
    if (IsOpen(*this, answer.kind)) {
        apply(answer);
    } else {
        m_delivered.push_back(answer);
    }
}

TDialogs& Dialogs() { return Kernel().part<TDialogs>(); }

}  // namespace varno
