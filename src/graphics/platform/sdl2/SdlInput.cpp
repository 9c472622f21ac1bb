// The SDL window's mouse mapped to game pixels; the cursor shown or hidden.
#include "graphics/platform/sdl2/SdlInput.h"

#include <SDL.h>

#include "graphics/platform/sdl2/SdlWindow.h"

namespace varno {

TMouseState TSdlInput::mouse() {
    int x = 0;
    int y = 0;
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    const TPoint at = m_window.toClient(x, y);
    return {at.x, at.y, (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0, (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0,
            (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0};
}

void TSdlInput::moveMouse(std::int32_t x, std::int32_t y) {
    const TPoint at = m_window.toWindow({x, y});
    SDL_WarpMouseInWindow(m_window.handle(), at.x, at.y);
}

void TSdlInput::showCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace varno
