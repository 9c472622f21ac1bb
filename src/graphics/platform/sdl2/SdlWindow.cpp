// The SDL2 window: showing frames scaled by a whole factor, window events, full screen, the mouse.
#include "graphics/platform/sdl2/SdlWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

#include "base/Error.h"
#include "base/Text.h"
#include "graphics/platform/sdl2/ImGuiScopes.h"
#include "graphics/platform/sdl2/SdlToolWindow.h"
#include "runtime/Log.h"

namespace varno {
namespace {

// Dear ImGui's menu bar with its default font: 13 pixels and 3 above and below.
constexpr int kMenuBarHeight = 19;
// Caps the windowed scale: setScale clamps any requested factor to 1..8. Full screen does not use
// this cap, because placement works out its own factor from the desktop size.
constexpr int kLargestScale = 8;

// Keeps only the left and right buttons of SDL's button mask. A state with only the middle or an
// extra button set gives neither.
TMouseButtons ButtonsOf(Uint32 state) {
    return {(state & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0, (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0};
}

// The window an event is addressed to; 0 for events of no window (quit, joysticks, ...).
Uint32 WindowIdOf(const SDL_Event& event) {
    // Each event type keeps its window id in a different member of the SDL_Event union, so the
    // type decides which member is read. Types not listed give 0 and are handled as the main
    // window's.
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_TEXTEDITING: return event.edit.windowID;
        case SDL_TEXTINPUT: return event.text.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE: return event.drop.windowID;
        default: return 0;
    }
}

}  // namespace

// Starts the video subsystem, then makes the hidden window, then the renderer, then the ImGui
// context. A throwing constructor gets no destructor call, so each failure path undoes by hand
// what was made before it.
TSdlWindow::TSdlWindow(bool fullScreen) : m_fullScreen(fullScreen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw EVarno(std::string("The window cannot be opened: ") + SDL_GetError());
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The window starts at the default client size (560x400) plus the menu bar strip. It stays
    // hidden until redraw presents the first frame.
    m_window = SDL_CreateWindow("Varno System", 270, 101, m_client.width, m_client.height + menuHeight(), flags);
    if (m_window == nullptr) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EVarno("The window cannot be opened: " + why);
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    // An accelerated renderer is tried first and a software one second. The window is only given
    // up when both fail.
    if (m_renderer == nullptr) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (m_renderer == nullptr) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EVarno("The window cannot be drawn in: " + why);
    }
    IMGUI_CHECKVERSION();
    // The menus' context stays current: the tools add their fonts to it.
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGui::GetIO().IniFilename = nullptr;  // the menus keep no layout file
    ImGui::StyleColorsLight();
    // The SDL and renderer backends are bound to this window and renderer while m_context is
    // current, so that context owns their backend data.
    ImGui_ImplSDL2_InitForSDLRenderer(m_window);
    ImGui_ImplSDLRenderer_Init(m_renderer);
}

TSdlWindow::~TSdlWindow() {
    // Tool windows share this context's font atlas: they go first.
    const std::vector<TSdlToolWindow*> tools = m_tools;
    for (TSdlToolWindow* tool : tools) tool->release();
    {
        // The backends shut down inside a scope on m_context before the context is destroyed. The
        // texture is destroyed before the renderer that made it, and the window before the video
        // subsystem is quit.
        const TImGuiContextScope scope(m_context);
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(m_context);
    if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TSdlWindow::addToolWindow(TSdlToolWindow* tool) {
    // A tool registered twice is kept once, so each event reaches it only once.
    if (std::find(m_tools.begin(), m_tools.end(), tool) == m_tools.end()) m_tools.push_back(tool);
}

// Removes every entry equal to tool. A tool that was never registered leaves the list unchanged.
void TSdlWindow::removeToolWindow(TSdlToolWindow* tool) { std::erase(m_tools, tool); }

bool TSdlWindow::drawing() const {
    return m_drawing || std::any_of(m_tools.begin(), m_tools.end(), [](const TSdlToolWindow* tool) { return tool->drawing(); });
}

// Full screen has no menu bar, so its strip takes 0 pixels in every size and offset sum.
int TSdlWindow::menuHeight() const { return m_fullScreen ? 0 : kMenuBarHeight; }

// In a window, the game sits at the left edge under the menu bar, at the chosen scale. In full
// screen it takes the largest whole factor that fits the output and is centred. For example, an
// output of 1920x1080 with a client of 560x400 gives fit = min(3, 2) = 2 and an offset of (400,
// 140).
TSdlWindow::TPlacement TSdlWindow::placement() {
    if (!m_fullScreen) return {0, menuHeight(), m_scale};
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
    // The inner max avoids a division by zero. The outer one keeps the factor at 1 when the output
    // is smaller than the client; the offsets then go negative and the game is cropped.
    const int fit = std::max(1, std::min(width / std::max(m_client.width, 1), height / std::max(m_client.height, 1)));
    return {(width - m_client.width * fit) / 2, (height - m_client.height * fit) / 2, fit};
}

TPoint TSdlWindow::toClient(std::int32_t x, std::int32_t y) {
    const TPlacement at = placement();
    // Floor division, so that the pixels left of or above the game map below 0.
    const auto down = [](std::int32_t v, std::int32_t by) { return v >= 0 ? v / by : -((-v + by - 1) / by); };
    return {down(x - at.x, at.scale), down(y - at.y, at.scale)};
}

TPoint TSdlWindow::toWindow(TPoint client) {
    const TPlacement at = placement();
    // Gives the top-left window pixel of the scaled block that shows this client pixel.
    return {at.x + client.x * at.scale, at.y + client.y * at.scale};
}

void TSdlWindow::fitWindow() {
    if (m_fullScreen) return;
    // For example, a client of 560x400 at scale 2 makes the window 1120x819, the game's 800 plus
    // the 19 of the menu bar.
    SDL_SetWindowSize(m_window, m_client.width * m_scale, m_client.height * m_scale + menuHeight());
}

void TSdlWindow::setClientSize(TSize client) {
    // Sizes are raised to at least 1, so the window is never made with no pixels.
    m_client = {std::max(client.width, 1), std::max(client.height, 1)};
    fitWindow();
}

void TSdlWindow::setScale(int scale) {
    m_scale = std::clamp(scale, 1, kLargestScale);
    fitWindow();
}

void TSdlWindow::setFullScreen(bool on) {
    m_fullScreen = on;
    SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // On leaving full screen, fitWindow restores the scaled client size plus the menu bar. On
    // entering, it returns at once and the desktop size stays.
    fitWindow();
}

void TSdlWindow::moveTo(TPoint position) { SDL_SetWindowPosition(m_window, position.x, position.y); }

TPoint TSdlWindow::position() {
    TPoint p;
    SDL_GetWindowPosition(m_window, &p.x, &p.y);
    return p;
}

bool TSdlWindow::active() { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void TSdlWindow::setCaption(TWindowKind window, std::string_view text) {
    // Only the main caption is used, converted by SjisToUtf8 for SDL. Captions of other kinds are
    // dropped.
    if (window == TWindowKind::Main) SDL_SetWindowTitle(m_window, SjisToUtf8(text).c_str());
}

void TSdlWindow::present(const TImage& frame, TSize client) {
    // The size to show is clipped to the frame, and an empty result shows nothing. The texture is
    // remade only when that size changes. If making it fails, the failure is logged and m_texture
    // stays null, so the next call tries again.
    client.width = std::min(client.width, frame.width);
    client.height = std::min(client.height, frame.height);
    if (client.width <= 0 || client.height <= 0) return;
    if (m_texture == nullptr || m_textureSize != client) {
        if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, client.width,
                                      client.height);
        m_textureSize = client;
        if (m_texture == nullptr) {
            Log(std::string("The frame cannot be shown: ") + SDL_GetError());
            return;
        }
    }
    // The pitch is the frame's full row width, so the texture takes the frame's top-left client
    // rectangle. For example, a back buffer 610 wide shown with a client 560 wide skips 50 pixels
    // at the end of each row.
    SDL_UpdateTexture(m_texture, nullptr, frame.pixels.data(), frame.width * 4);
    redraw();
}

void TSdlWindow::render() {
    const TImGuiFrameScope frame(m_context, m_fontTexture);
    // m_drawing is true only while the menu and overlay callbacks run, which is what drawing()
    // reports. The layers go down in this order: black, then the game texture at its placement,
    // then ImGui's draw data, so menus and dialogs cover the game.
    m_drawing = true;
    if (!m_fullScreen) drawMenus();
    if (m_actions.drawOverlays) m_actions.drawOverlays();
    m_drawing = false;
    ImGui::Render();
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_texture != nullptr) {
        const TPlacement at = placement();
        const SDL_Rect to{at.x, at.y, m_textureSize.width * at.scale, m_textureSize.height * at.scale};
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &to);
    }
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void TSdlWindow::redraw() {
    render();
    SDL_RenderPresent(m_renderer);
    // The window is shown only after its first present, so it never appears with undrawn contents.
    if (!m_shown) {
        SDL_ShowWindow(m_window);
        m_shown = true;
    }
}

TImage TSdlWindow::presentedPixels() {
    // What the renderer holds after a present is undefined: draw once more and read the
    // picture back before presenting it.
    render();
    TImage image = ReadRendererPixels(m_renderer, "The window's picture cannot be read: ");
    SDL_RenderPresent(m_renderer);
    return image;
}

bool TSdlWindow::pumpEvents() {
    SDL_Event event;
    while (!m_closed && SDL_PollEvent(&event) != 0) handle(event);
    return !m_closed;
}

void TSdlWindow::waitForEvent(int ms) {
    SDL_Event event;
    // A wait below 1 ms is raised to 1. At most one event is handled here; the rest wait for
    // pumpEvents.
    if (SDL_WaitEventTimeout(&event, std::max(ms, 1)) != 0) handle(event);
}

void TSdlWindow::handle(const SDL_Event& event) {
    // Events of another window go to the tool whose id matches, or are dropped when none matches.
    // Either way they never reach the menus' ImGui or the screen.
    if (const Uint32 id = WindowIdOf(event); id != 0 && id != SDL_GetWindowID(m_window)) {
        for (TSdlToolWindow* tool : m_tools) {
            if (tool->windowId() != id) continue;
            tool->handle(event);
            break;
        }
        return;  // a tool's, or one of a window already gone
    }
    bool menusHaveMouse = false;
    {
        const TImGuiContextScope scope(m_context);
        // ImGui sees every main-window event first. Its WantCaptureMouse then keeps clicks and
        // moves over the menus from reaching the game.
        ImGui_ImplSDL2_ProcessEvent(&event);
        menusHaveMouse = ImGui::GetIO().WantCaptureMouse;
    }
    switch (event.type) {
        case SDL_QUIT: m_closed = true; return;
        case SDL_WINDOWEVENT:
            // Closing only sets m_closed. pumpEvents then stops and returns false.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_closed = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) redraw();
            if (event.window.event == SDL_WINDOWEVENT_MOVED && m_screen != nullptr) {
                m_screen->windowMoved({event.window.data1, event.window.data2});
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_screen != nullptr && !m_fullScreen) {
                // The new client size is the window size divided by the scale, after removing the
                // menu bar; leftover pixels are dropped. For example, a 1131x819 window at scale 2
                // gives 565x400.
                const TSize client{event.window.data1 / m_scale, (event.window.data2 - menuHeight()) / m_scale};
                if (client != m_client && client.width > 0 && client.height > 0) {
                    m_client = client;
                    m_screen->windowResized(client);
                }
            }
            return;
        case SDL_KEYDOWN:
            // These keys are acted on whatever ImGui wants: F11 or Alt+Enter toggles full screen,
            // F3 runs the pause action, and Ctrl+O runs the open-page action.
            if (event.key.keysym.sym == SDLK_F11 ||
                (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
                setFullScreen(!m_fullScreen);
            } else if (event.key.keysym.sym == SDLK_F3 && m_actions.pause) {
                m_actions.pause();
            } else if (event.key.keysym.sym == SDLK_o && (event.key.keysym.mod & KMOD_CTRL) != 0 &&
                       m_actions.openPage) {
                m_actions.openPage();
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (m_screen == nullptr || menusHaveMouse) return;
            const TPoint at = toClient(event.button.x, event.button.y);
            // A press passes every button held once this press is counted. A release passes only
            // the button that went up.
            const TMouseButtons held = ButtonsOf(SDL_GetMouseState(nullptr, nullptr));
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                m_screen->mousePress(held, at.x, at.y);
            } else {
                m_screen->mouseRelease({event.button.button == SDL_BUTTON_LEFT, event.button.button == SDL_BUTTON_RIGHT},
                                       at.x, at.y);
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            if (m_screen == nullptr || menusHaveMouse) return;
            const TPoint at = toClient(event.motion.x, event.motion.y);
            m_screen->mouseMove(ButtonsOf(event.motion.state), at.x, at.y);
            return;
        }
        default: return;
    }
}

}  // namespace varno
