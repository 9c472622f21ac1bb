// The window's menus (Dear ImGui): file, options, help, and the About box.
#include <SDL.h>
#include <imgui.h>

#include <string>

#include "graphics/platform/sdl2/SdlWindow.h"

namespace varno {

// A menu entry's label: the caption table's text for its English caption (plain when there is
// no table), with the caption as its identity so that a language change keeps menu state.
std::string TSdlWindow::menuLabel(const char* caption, const char* plain, const char* tail) const {
    // The label comes from the caption table when menuText is set, and from the plain text
    // otherwise.
    std::string label = m_actions.menuText ? m_actions.menuText(caption) : plain;
    // ImGui takes only the part after "###" as the item's ID; for example, with no table, "&Open
    // Page/Project" with tail ".." gives "Open Page/Project..###&Open Page/Project", and a
    // translated text keeps the same ID.
    return label + tail + "###" + caption;
}

void TSdlWindow::drawMenus() {
    const auto L = [this](const char* caption, const char* plain, const char* tail = "") {
        return menuLabel(caption, plain, tail);
    };
    if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu(L("&File", "File").c_str())) {
            // The callback is tested first, so an item without a callback is never submitted and
            // never shown.
            if (m_actions.openPage && ImGui::MenuItem(L("&Open Page/Project", "Open Page/Project", "..").c_str(), "Ctrl+O")) m_actions.openPage();
            if (m_actions.newPage && ImGui::MenuItem(L("Add new page to the project", "New Page", "..").c_str())) m_actions.newPage();
            // The separator is drawn only when the Open item above it is shown.
            if (m_actions.openPage) ImGui::Separator();
            if (ImGui::MenuItem(L("E&xit", "Exit").c_str())) m_closed = true;
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu(L("&Options", "Options").c_str())) {
            // The check mark shows m_sound; a click flips it and passes the new state to the sound
            // callback, when there is one.
            if (ImGui::MenuItem(L("&Sound", "Sound").c_str(), nullptr, m_sound)) {
                m_sound = !m_sound;
                if (m_actions.sound) m_actions.sound(m_sound);
            }
            // The drawing-method and status-bar items need a screen and are hidden without one.
            if (m_screen != nullptr && ImGui::BeginMenu(L("&Drawing Method", "Drawing Method").c_str())) {
                for (int mode = 1; mode <= 3; ++mode) {
                    // Modes 1 to 3 get the captions "&A", "&B" and "&C", and caption + 1 drops the
                    // '&' for the plain text; mode 2 is "&B" and "B", checked when drawMethod()
                    // returns 2.
                    const char caption[3] = {'&', static_cast<char>('A' + mode - 1), 0};
                    if (ImGui::MenuItem(L(caption, caption + 1).c_str(), nullptr, static_cast<int>(m_screen->drawMethod()) == mode)) {
                        m_screen->setDrawMode(mode);
                    }
                }
                ImGui::EndMenu();
            }
            if (m_screen != nullptr && ImGui::MenuItem(L("Show Status &Bar", "Show Status Bar").c_str(), nullptr, m_screen->statusBarVisible())) {
                m_screen->setStatusBarVisible(!m_screen->statusBarVisible());
            }
            if (ImGui::BeginMenu("Scale")) {
                for (int factor = 1; factor <= 4; ++factor) {
                    // The labels "1x" to "4x" are built from the factor and are not translated;
                    // the item whose factor equals m_scale is checked.
                    const char label[3] = {static_cast<char>('0' + factor), 'x', 0};
                    if (ImGui::MenuItem(label, nullptr, m_scale == factor)) setScale(factor);
                }
                ImGui::EndMenu();
            }
            if (ImGui::MenuItem("Full Screen", "F11", m_fullScreen)) setFullScreen(!m_fullScreen);
            // This item only sets the flag; the dialog itself is drawn after the menu bar.
            if (ImGui::MenuItem("Patterns..")) m_patternsOpen = true;
            if (m_actions.profiler && ImGui::MenuItem("Profiler..")) m_actions.profiler();
            ImGui::EndMenu();
        }
        if (m_actions.debugger && ImGui::BeginMenu(L("&Window", "Window").c_str())) {
            if (ImGui::MenuItem("Debugger..")) m_actions.debugger();
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu(L("&Help", "Help").c_str())) {
            if (ImGui::MenuItem("About..")) {
                // An about callback replaces the built-in About box.
                if (m_actions.about) {
                    m_actions.about();
                } else {
                    m_aboutOpen = true;
                }
            }
            ImGui::EndMenu();
        }
        ImGui::EndMainMenuBar();
    }
    // The dialog is drawn on every frame, even while closed, so that it sees the closing and
    // refills its grid at the next opening.
    m_patterns.draw(m_patternsOpen);
    if (m_actions.drawTools) m_actions.drawTools();
    if (m_aboutOpen) {
        ImGui::SetNextWindowPos(ImVec2(40, 40), ImGuiCond_Appearing);
        if (ImGui::Begin("About", &m_aboutOpen, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
            // An empty aboutText shows "Varno System" instead.
            ImGui::TextUnformatted(m_actions.aboutText.empty() ? "Varno System" : m_actions.aboutText.c_str());
            if (ImGui::Button("OK")) m_aboutOpen = false;
        }
        // End follows Begin whatever Begin returned.
        ImGui::End();
    }
}

}  // namespace varno
