// Scopes for drawing several SDL windows with Dear ImGui: the current context, and the shared font texture.
#pragma once

#include <imgui.h>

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

}  // namespace varno
