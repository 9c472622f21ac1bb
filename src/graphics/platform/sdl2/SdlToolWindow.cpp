// A tool's own SDL window: made on first show, hidden by its close box, drawn by a callback in its own ImGui context.
#include "graphics/platform/sdl2/SdlToolWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <utility>

#include "base/Error.h"
#include "graphics/platform/sdl2/ImGuiScopes.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "runtime/Log.h"

namespace varno {
namespace {

// The gap between the game window and a tool window placed to its right.
constexpr int kGap = 8;

// Beside the main window on its right when the display has room there, else centred.
SDL_Point PlaceBeside(SDL_Window* main, TSize size) {
    SDL_Point at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    if (main == nullptr) return at;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(main, &x, &y);
    SDL_GetWindowSize(main, &width, &height);
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(main);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return at;
    const int left = x + width + kGap;
    if (left + size.width <= usable.x + usable.w && y + size.height <= usable.y + usable.h) at = {left, y};
    return at;
}

// What ImGui closed for a frame that a failure left open (a window, a table, a tree node).
void LogRecovery(void*, const char* format, ...) {
    char line[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Log(line);
}

}  // namespace

TSdlToolWindow::TSdlToolWindow(TSdlWindow& host, std::string title, TSize size, std::function<void()> draw)
    : m_host(&host), m_title(std::move(title)), m_size(size), m_draw(std::move(draw)) {
    m_host->addToolWindow(this);
}

TSdlToolWindow::~TSdlToolWindow() {
    if (m_host != nullptr) m_host->removeToolWindow(this);
    release();
}

bool TSdlToolWindow::make() {
    if (m_window != nullptr) return true;
    if (m_failed || m_host == nullptr) return false;
    const SDL_Point at = PlaceBeside(m_host->handle(), m_size);
    m_window = SDL_CreateWindow(m_title.c_str(), at.x, at.y, m_size.width, m_size.height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (m_window != nullptr) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        if (m_renderer == nullptr) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (m_renderer == nullptr) {
        Log("The window \"" + m_title + "\" cannot be opened: " + SDL_GetError());
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_failed = true;
        return false;
    }
    // The same fonts as the main window's menus and tool windows, rasterised once.
    ImFontAtlas* atlas = nullptr;
    {
        const TImGuiContextScope main(m_host->imguiContext());
        atlas = ImGui::GetIO().Fonts;
    }
    m_context = ImGui::CreateContext(atlas);
    const TImGuiContextScope scope(m_context);
    ImGui::GetIO().IniFilename = nullptr;  // the tool keeps no layout file
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForSDLRenderer(m_window);
    ImGui_ImplSDLRenderer_Init(m_renderer);
    m_windowId = SDL_GetWindowID(m_window);
    return true;
}

void TSdlToolWindow::release() {
    if (m_context != nullptr) {
        const TImGuiContextScope scope(m_context);
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    if (m_context != nullptr) ImGui::DestroyContext(m_context);  // the shared atlas stays with its owner
    m_context = nullptr;
    m_fontTexture = nullptr;
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_window = nullptr;
    m_windowId = 0;
    m_visible = false;
    if (m_host != nullptr) m_host->removeToolWindow(this);
    m_host = nullptr;
}

bool TSdlToolWindow::show() {
    if (!make()) return false;
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    m_visible = true;
    return true;
}

void TSdlToolWindow::hide() {
    if (m_window != nullptr) SDL_HideWindow(m_window);
    m_visible = false;
}

void TSdlToolWindow::setTitle(std::string_view title) {
    if (title == m_title) return;
    m_title = title;
    if (m_window != nullptr) SDL_SetWindowTitle(m_window, m_title.c_str());
}

void TSdlToolWindow::render() {
    const TImGuiFrameScope frame(m_context, m_fontTexture);
    m_drawing = true;
    try {
        if (m_draw) m_draw();
    } catch (const std::exception& e) {
        // A tool's failure is reported and its frame closed properly; the game goes on.
        Log("The window \"" + m_title + "\" failed to draw: " + e.what());
        ImGui::ErrorCheckEndFrameRecover(LogRecovery);
    }
    m_drawing = false;
    ImGui::Render();
    SDL_SetRenderDrawColor(m_renderer, 240, 240, 240, 255);
    SDL_RenderClear(m_renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void TSdlToolWindow::redraw() {
    if (!m_visible || m_drawing || m_context == nullptr) return;
    render();
    SDL_RenderPresent(m_renderer);
}

TImage TSdlToolWindow::presentedPixels() {
    if (m_context == nullptr || m_drawing) return {};
    render();
    TImage image = ReadRendererPixels(m_renderer, "The window \"" + m_title + "\" cannot be read: ");
    SDL_RenderPresent(m_renderer);
    return image;
}

void TSdlToolWindow::handle(const SDL_Event& event) {
    if (m_context == nullptr) return;
    {
        const TImGuiContextScope scope(m_context);
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: hide(); return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); return;
        default: return;
    }
}

}  // namespace varno
