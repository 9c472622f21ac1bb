// DrawScriptDialogs: the input box, the select box and the text editor as Dear ImGui windows over the game.
#pragma once

#include <cstdint>

namespace varno {

// Where the game's client area lies in the window: its top-left corner and its scale.
struct TDialogPlacement {
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t scale = 1;
};

// Draws the open dialogs of Dialogs() inside the window's ImGui frame (between NewFrame and
// Render) and turns what the user does into their statuses and texts. Texts are converted
// between the dialogs' Shift-JIS and ImGui's UTF-8; typed Japanese arrives through SDL's text
// input and IME events, whose candidate window is placed at the box being edited.
void DrawScriptDialogs(const TDialogPlacement& placement);

}  // namespace varno
