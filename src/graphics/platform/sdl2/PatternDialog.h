// TPatternDialog: the pattern dialog ("Glyph") drawn with Dear ImGui over the dialog's logic.
#pragma once

#include <array>

#include "graphics/pattern/FormPat.h"

namespace varno {

// The grid of the project's cpattern resources, the name and file boxes and the buttons
// Add, Delete and Edit. There is no file chooser: Add takes the path typed in the file box.
class TPatternDialog {
public:
    // Draws the dialog while open is true; closing it clears open. Call once per frame
    // of the window, between ImGui's NewFrame and Render.
    void draw(bool& open);

private:
    // Copies the logic's boxes into the text buffers (after a click or a button).
    void syncBoxes();

    TFormPat m_form;
    bool m_wasOpen = false;
    std::array<char, 256> m_name{};
    std::array<char, 1024> m_file{};
};

}  // namespace varno
