// TSdlWindow: the program's window on SDL2: shows the screen's frames, carries the menus, feeds the mouse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/platform/sdl2/PatternDialog.h"
#include "graphics/screen/GameScreen.h"
#include "graphics/screen/ScreenWindow.h"
#include "runtime/host/WindowChrome.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct ImGuiContext;

namespace varno {

class TSdlToolWindow;

// What the menus do beyond the screen's own settings.
struct TMenuActions {
    std::function<void(bool on)> sound;  // Options > Sound
    std::function<void()> pause;         // Run > Pause/Resume (F3)
    std::string aboutText;               // Help > About.. (the plain box, when about is not set)
    std::function<void()> about;         // Help > About..: the About window of the tools
    std::function<void()> profiler;      // Options > Profiler..: the profiler's result window
    std::function<void()> debugger;      // Window > Debugger..: the debugger window
    std::function<void()> drawTools;     // draws the tools' windows with the menus, every window frame
    std::function<void()> openPage;      // File > Open Page/Project..: asks for a page file and opens it
    std::function<void()> newPage;       // File > New Page..: asks for a new page file's name
    std::function<void()> drawOverlays;  // draws the script dialogs, every window frame, full screen too
    // The menu bar's text (UTF-8) for an English menu caption such as "&File"; unset, the
    // menus show their plain English names.
    std::function<std::string(std::string_view caption)> menuText;
};

// The game is shown scaled by a whole factor: in a window by the chosen one, in full screen
// (a borderless window over the desktop) by the largest that fits, centred on black. Mouse
// positions are mapped back to game pixels before the screen sees them. The menu bar (Dear
// ImGui) sits above the game; the status bar's strip is part of the screen's frame.
class TSdlWindow final : public IScreenWindow, public IWindowChrome {
public:
    // Opens the window (hidden until the first frame is shown). Raises EVarno when SDL's
    // video cannot be started or the window cannot be made.
    explicit TSdlWindow(bool fullScreen);
    ~TSdlWindow() override;
    TSdlWindow(const TSdlWindow&) = delete;
    TSdlWindow& operator=(const TSdlWindow&) = delete;

    void attach(TGameScreen* screen) { m_screen = screen; }
    TMenuActions& menuActions() { return m_actions; }

    // Handles the pending events, the tool windows' included (each gets those addressed to
    // it); false once the window has been closed.
    bool pumpEvents();
    // True while a window frame is being drawn, this window's (its menus and tool windows
    // run) or a tool window's: a nested loop started from there cannot draw.
    bool drawing() const;
    // Waits up to ms milliseconds for an event (the idle time between frames).
    void waitForEvent(int ms);
    // The whole window as last presented, menus included.
    TImage presentedPixels();
    // Shows the last frame again (after a menu was used, or when the window was exposed).
    void redraw();

    // IScreenWindow
    void present(const TImage& frame, TSize client) override;
    void setClientSize(TSize client) override;
    TSize clientSize() override { return m_client; }
    void moveTo(TPoint position) override;
    TPoint position() override;
    bool active() override;

    // IWindowChrome: the main caption becomes the window's title.
    void setCaption(TWindowKind window, std::string_view text) override;
    void setPreemptionLabel(std::string_view) override {}
    void setStatusText(std::string_view) override {}
    void showLoaderWindow() override {}

    // A window position mapped back to a client pixel, and a client pixel to the window.
    TPoint toClient(std::int32_t x, std::int32_t y);
    TPoint toWindow(TPoint client);
    SDL_Window* handle() { return m_window; }
    // The menus' Dear ImGui context; tool windows share its font atlas.
    ImGuiContext* imguiContext() { return m_context; }
    // A tool window registers itself while it lives, to get its events; the ones still
    // registered when this window goes are released first.
    void addToolWindow(TSdlToolWindow* tool);
    void removeToolWindow(TSdlToolWindow* tool);

    int scale() const { return m_scale; }
    void setScale(int scale);
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);

private:
    void handle(const SDL_Event& event);
    // Draws the frame and the menus into the renderer, without presenting.
    void render();
    void drawMenus();
    std::string menuLabel(const char* caption, const char* plain, const char* tail) const;
    void fitWindow();
    // Where the game's client area lies in the window, and its scale.
    struct TPlacement {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t scale = 1;
    };
    TPlacement placement();
    int menuHeight() const;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    TSize m_textureSize;
    TSize m_client{560, 400};
    TGameScreen* m_screen = nullptr;
    TMenuActions m_actions;
    int m_scale = 1;
    bool m_fullScreen = false;
    bool m_closed = false;
    bool m_shown = false;
    bool m_sound = true;
    bool m_aboutOpen = false;
    bool m_patternsOpen = false;
    TPatternDialog m_patterns;
    ImGuiContext* m_context = nullptr;
    void* m_fontTexture = nullptr;  // this renderer's texture of the font atlas
    std::vector<TSdlToolWindow*> m_tools;
    bool m_drawing = false;
};

}  // namespace varno
