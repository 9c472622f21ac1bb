// Scopes for drawing several SDL windows with Dear ImGui: the current context, the shared
// font texture and one window's frame; and reading back what a renderer drew.
#pragma once

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstddef>
#include <string>

#include "base/Error.h"
#include "graphics/image/Image.h"

namespace varno {

// Makes an ImGui context current for the scope and puts the previous one back, so that a
// window's frame or event never runs in another window's context, nested or not.
class TImGuiContextScope {
public:
    explicit TImGuiContextScope(ImGuiContext* context) : m_previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~TImGuiContextScope() { ImGui::SetCurrentContext(m_previous); }
    TImGuiContextScope(const TImGuiContextScope&) = delete;
    TImGuiContextScope& operator=(const TImGuiContextScope&) = delete;

private:
    ImGuiContext* m_previous;
};

// The windows' contexts share one font atlas, whose texture id names one texture, and an SDL
// texture can only be drawn by the renderer that made it. So each window puts its own font
// texture into the atlas for its frame and puts the previous id back afterwards. The renderer
// backend makes a window's texture in its first frame and stores it in the atlas: that is
// where `own` learns it (it stays empty while the backend could not make one).
class TFontTextureScope {
public:
    TFontTextureScope(ImFontAtlas& atlas, ImTextureID& own) : m_atlas(atlas), m_own(own), m_previous(atlas.TexID) {
        if (m_own != nullptr) m_atlas.SetTexID(m_own);
    }
    ~TFontTextureScope() {
        if (m_own == nullptr && m_atlas.TexID != m_previous) m_own = m_atlas.TexID;
        m_atlas.SetTexID(m_previous);
    }
    TFontTextureScope(const TFontTextureScope&) = delete;
    TFontTextureScope& operator=(const TFontTextureScope&) = delete;

private:
    ImFontAtlas& m_atlas;
    ImTextureID& m_own;
    ImTextureID m_previous;
};

// One window's ImGui frame: its context and its font texture current, the frame begun.
// The window draws and renders within the scope.
class TImGuiFrameScope {
public:
    TImGuiFrameScope(ImGuiContext* context, ImTextureID& fontTexture)
        : m_context(context), m_fonts(*ImGui::GetIO().Fonts, fontTexture) {
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
    }
    TImGuiFrameScope(const TImGuiFrameScope&) = delete;
    TImGuiFrameScope& operator=(const TImGuiFrameScope&) = delete;

private:
    TImGuiContextScope m_context;  // made first: the font scope reads this context's atlas
    TFontTextureScope m_fonts;
};

// What renderer holds now, before it is presented; raises EVarno with what + SDL's error.
inline TImage ReadRendererPixels(SDL_Renderer* renderer, const std::string& what) {
    TImage image;
    SDL_GetRendererOutputSize(renderer, &image.width, &image.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
        throw EVarno(what + SDL_GetError());
    }
    return image;
}

}  // namespace varno
