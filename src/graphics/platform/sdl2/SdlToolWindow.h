// TSdlToolWindow: a tool's own top-level SDL window (the debugger's), drawn with a Dear ImGui context of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/Geometry.h"
#include "graphics/image/Image.h"

struct SDL_Window;
struct SDL_Renderer;
struct ImGuiContext;
union SDL_Event;

namespace varno {

class TSdlWindow;

// A second top-level window beside the game's. It is made the first time it is shown and
// kept until it is destroyed: its close box only hides it. Its contents come from a callback
// that draws Dear ImGui widgets (one ImGui window filling it, typically), in an ImGui context
// of its own that shares the main window's font atlas. The main window's event pump hands it
// the events addressed to it; it registers itself there for that and draws nothing while the
// main window is gone.
class TSdlToolWindow {
public:
    // Nothing is made yet; draw is called for every frame of the window.
    TSdlToolWindow(TSdlWindow& host, std::string title, TSize size, std::function<void()> draw);
    ~TSdlToolWindow();
    TSdlToolWindow(const TSdlToolWindow&) = delete;
    TSdlToolWindow& operator=(const TSdlToolWindow&) = delete;

    // Shows the window, making it the first time, and raises it. False when it cannot be
    // made (the reason is logged once; later calls do not try again).
    bool show();
    // Hides the window; what it shows is kept for the next show.
    void hide();
    bool visible() const { return m_visible; }

    // Draws and presents the window when it is shown. Does nothing while its frame is being
    // drawn already (a pause started from one of its buttons), or once the host is gone.
    void redraw();
    // True while its frame is being drawn (the callback runs).
    bool drawing() const { return m_drawing; }

    // The window's caption (UTF-8); cheap when it does not change.
    void setTitle(std::string_view title);
    // SDL's id of the window, 0 while it is not made; the main window routes events by it.
    std::uint32_t windowId() const { return m_windowId; }
    // The window's picture as drawn now (a frame is drawn for it and presented). Empty while
    // it is not made.
    TImage presentedPixels();

    // Called by the main window's pump with an event addressed to this window: ImGui gets
    // it in this window's context; the close box hides the window.
    void handle(const SDL_Event& event);
    // Called by the main window before it goes: the SDL window, renderer and ImGui context
    // go first, and the tool stays inert.
    void release();

private:
    bool make();
    // Draws a frame into the renderer, without presenting.
    void render();

    TSdlWindow* m_host;
    std::string m_title;
    TSize m_size;
    std::function<void()> m_draw;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    ImGuiContext* m_context = nullptr;
    void* m_fontTexture = nullptr;  // this renderer's texture of the shared font atlas
    std::uint32_t m_windowId = 0;
    bool m_visible = false;
    bool m_drawing = false;
    bool m_failed = false;
};

}  // namespace varno
