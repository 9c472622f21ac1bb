// Message boxes over the SDL window, with standard error as the fallback.
#include "graphics/platform/sdl2/SdlMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "base/Text.h"
#include "graphics/platform/sdl2/SdlWindow.h"

namespace varno {

void TSdlMessageBox::show(std::string_view text) {
    const std::string utf8 = SjisToUtf8(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Varno System", utf8.c_str(), m_window.handle()) != 0) {
        std::fprintf(stderr, "%s\n", utf8.c_str());
        return;
    }
    m_window.redraw();
}

}  // namespace varno
