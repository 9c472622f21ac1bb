// The script dialogs drawn with Dear ImGui: modeless windows that set the statuses scripts poll.
#include "services/dialogs/imgui/DialogWindows.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "base/Text.h"
#include "services/dialogs/Dialogs.h"

namespace varno {
namespace {

// Each box is a fixed 4096-byte buffer that ImGui edits in place. A text is cut to 4095 bytes of
// UTF-8 so that the terminating NUL always fits.
constexpr std::size_t kBoxBytes = 4096;
using TBox = std::array<char, kBoxBytes>;

// Converts the dialog's Shift-JIS text to UTF-8, copies at most kBoxBytes - 1 bytes and terminates
// the copy. A longer text is shortened to fit the box.
void Fill(TBox& box, const std::string& sjis) {
    const std::string utf8 = SjisToUtf8(sjis);
    const std::size_t n = std::min(utf8.size(), kBoxBytes - 1);
    std::memcpy(box.data(), utf8.data(), n);
    box[n] = 0;
}

// Reads the box up to its first NUL and converts the result back to Shift-JIS, the form the
// dialogs store.
std::string FromBox(const TBox& box) { return Utf8ToSjis(std::string(box.data())); }

// A button caption without its accelerator marks ("&Yes" shows as "Yes"; "&&" is one "&").
std::string ButtonText(const std::string& sjis) {
    // Each lone "&" is skipped, and "&&" keeps one "&" and steps past the second. For example
    // "&&Save" becomes "&Save", "S&ave" becomes "Save", and a trailing "&" is dropped.
    std::string out;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        if (sjis[i] == '&') {
            if (i + 1 < sjis.size() && sjis[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += sjis[i];
    }
    return SjisToUtf8(out);
}

// Typing starts in a box that has just appeared: the platform's IME shows its own
// composition window (ImGui draws no pre-edit text), placed by PlaceIme.
void StartTyping() {
    // The hint is set before text input starts, so the platform draws the composition UI for this
    // session.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StartTextInput();
}

// The IME's candidate window goes next to the item just drawn.
void PlaceIme() {
    // Uses the rectangle of the last item drawn, so it must be called right after the input widget
    // it belongs to.
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    SDL_Rect rect{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(size.x), static_cast<int>(size.y)};
    SDL_SetTextInputRect(&rect);
}

// The "shown" flags record whether a dialog was drawn on the previous frame. A false flag on an
// open dialog marks its first frame, when the box is loaded and focused. editFocused records
// whether the editor has held the focus since it appeared.
struct TDialogWindows {
    TBox inputText{};
    bool inputShown = false;
    bool selectShown = false;
    TBox editText{};
    bool editShown = false;
    bool editFocused = false;
};

// One instance serves the whole process and lives across frames.
TDialogWindows& Windows() {
    static TDialogWindows windows;  // ImGui's own state is process-wide too
    return windows;
}

// Runs every frame. On the first frame after the form opens, form.text is copied into the box.
// After that the box is the master copy and is written back to form.text each frame. OK or Enter
// closes with true. Cancel, Escape or the title-bar close button closes with false.
void DrawInput(TDialogs& dialogs, TDialogWindows& w) {
    TFormInput& form = dialogs.input();
    if (!form.open) {
        w.inputShown = false;
        return;
    }
    if (!w.inputShown) {
        Fill(w.inputText, form.text);
        StartTyping();
    }
    // Taken after the fill, while inputShown still holds the previous frame's value.
    const bool appearing = !w.inputShown;
    w.inputShown = true;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    // The part after "###" is the window's ID, so the window keeps its position and state when the
    // caption changes.
    const std::string title = SjisToUtf8(form.caption) + "###varnoInputBox";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted(SjisToUtf8(form.label).c_str());
        if (appearing) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(280);
        const bool entered =
            ImGui::InputText("##text", w.inputText.data(), kBoxBytes, ImGuiInputTextFlags_EnterReturnsTrue);
        if (ImGui::IsItemActive()) PlaceIme();
        // Copied back every frame, so form.text matches what the user has typed even before the
        // box closes.
        form.text = FromBox(w.inputText);
        if (ImGui::Button("OK", ImVec2(80, 0)) || entered) dialogs.closeInput(true);
        ImGui::SameLine();
        // With repeat off, a held Escape counts once. This key is read whether or not the window
        // has the focus.
        const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
        if (ImGui::Button("Cancel", ImVec2(80, 0)) || escape) dialogs.closeInput(false);
    }
    ImGui::End();
    if (!open) dialogs.closeInput(false);
}

// Buttons are numbered from 1 in form order. A hidden button is skipped but keeps its number, so
// the numbers never shift. Closing the window with its title-bar button presses 0.
void DrawSelect(TDialogs& dialogs, TDialogWindows& w) {
    TFormYesNo& form = dialogs.select();
    if (!form.open) {
        w.selectShown = false;
        return;
    }
    w.selectShown = true;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    const std::string title = SjisToUtf8(form.caption) + "###varnoSelectBox";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        // Wraps the label at 360 pixels so a long message grows downward instead of widening the
        // window.
        ImGui::PushTextWrapPos(360);
        ImGui::TextUnformatted(SjisToUtf8(form.label).c_str());
        ImGui::PopTextWrapPos();
        bool first = true;
        for (std::size_t i = 0; i < form.buttons.size(); ++i) {
            if (!form.shown[i]) continue;
            if (!first) ImGui::SameLine();
            first = false;
            // The "##b" suffix plus the index gives each button its own ID even when two captions
            // are equal.
            const std::string text = ButtonText(form.buttons[i]) + "##b" + std::to_string(i);
            if (ImGui::Button(text.c_str(), ImVec2(80, 0))) dialogs.pressSelect(static_cast<std::int32_t>(i + 1));
        }
        // Enter presses the default button (1), Escape the cancel button (2).
        if (ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) dialogs.pressSelect(1);
        if (ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) dialogs.pressSelect(2);
    }
    ImGui::End();
    if (!open) dialogs.pressSelect(0);
}

// Lays the editor over the game's picture: form.x and form.y are in game pixels and are scaled
// from the client area's origin. With originX 10, form.x 20 and scale 2, the left edge is at 50.
// The scale is at least 1, the width at least 8 game pixels, and a single-line editor is one frame
// tall. The window has no close button. It closes on Enter in single-line mode, or when it loses
// the focus after it has held it.
void DrawEditor(TDialogs& dialogs, TDialogWindows& w, const TDialogPlacement& at) {
    TFormFlatEdit& form = dialogs.editor();
    if (!form.editing) {
        w.editShown = false;
        return;
    }
    const bool appearing = !w.editShown;
    if (appearing) {
        Fill(w.editText, form.singleLine ? form.singleText : form.multiText);
        // Cleared when the editor appears, so losing the focus only counts after the editor has
        // really had it.
        w.editFocused = false;
        StartTyping();
    }
    w.editShown = true;
    const float scale = static_cast<float>(std::max(at.scale, 1));
    const float height = form.singleLine ? ImGui::GetFrameHeight() : static_cast<float>(form.height) * scale;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(at.originX) + static_cast<float>(form.x) * scale,
                                   static_cast<float>(at.originY) + static_cast<float>(form.y) * scale));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(std::max(form.width, 8)) * scale, height));
    if (appearing) ImGui::SetNextWindowFocus();
    // Zero padding and border let the input fill the whole window. The PopStyleVar(2) after End
    // undoes both pushes.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    if (ImGui::Begin("##varnoTextEditor", nullptr, flags)) {
        if (appearing) ImGui::SetKeyboardFocusHere();
        if (form.singleLine) {
            // A width of -1 stretches the field to the window's right edge.
            ImGui::SetNextItemWidth(-1);
            if (ImGui::InputText("##single", w.editText.data(), kBoxBytes, ImGuiInputTextFlags_EnterReturnsTrue)) {
                dialogs.closeEditor();
            }
        } else {
            // A size of (-1, -1) fills the window. In this mode Enter adds a line instead of
            // closing the editor.
            ImGui::InputTextMultiline("##multi", w.editText.data(), kBoxBytes, ImVec2(-1, -1));
        }
        if (ImGui::IsItemActive()) PlaceIme();
        (form.singleLine ? form.singleText : form.multiText) = FromBox(w.editText);
        // The editor closes by itself once it has lost the focus.
        const bool focused = ImGui::IsWindowFocused();
        if (focused) w.editFocused = true;
        // Without the editFocused guard, the editor would close on a frame where the focus has not
        // yet arrived.
        if (!focused && w.editFocused) dialogs.closeEditor();
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace

// Draws all three dialogs each frame in a fixed order, so the input box, the select box and the
// editor can be open together. Each returns at once when its form is closed.
void DrawScriptDialogs(const TDialogPlacement& placement) {
    TDialogs& dialogs = Dialogs();
    TDialogWindows& w = Windows();
    DrawInput(dialogs, w);
    DrawSelect(dialogs, w);
    DrawEditor(dialogs, w, placement);
}

}  // namespace varno
