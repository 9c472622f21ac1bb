// The pattern dialog's window: grid, boxes and buttons, texts converted between Shift-JIS and UTF-8.
#include "graphics/platform/sdl2/PatternDialog.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Text.h"

namespace varno {
namespace {

// Converts Shift-JIS text to UTF-8 and copies at most N - 1 bytes into the box, so the closing
// zero always fits; for example, a 300-byte UTF-8 name in the 256-byte name box keeps its first
// 255 bytes.
template <std::size_t N>
void CopyInto(std::array<char, N>& box, const std::string& sjis) {
    const std::string utf8 = SjisToUtf8(sjis);
    const std::size_t n = std::min(utf8.size(), N - 1);
    std::memcpy(box.data(), utf8.data(), n);
    box[n] = 0;
}

}  // namespace

void TPatternDialog::syncBoxes() {
    CopyInto(m_name, m_form.name());
    CopyInto(m_file, m_form.file());
}

void TPatternDialog::draw(bool& open) {
    if (!open) {
        m_wasOpen = false;
        return;
    }
    // m_wasOpen remembers the previous frame, so the grid is refilled once for each opening and
    // not on every frame.
    if (!m_wasOpen) {  // showing the dialog refills the grid
        m_form.refill();
        syncBoxes();
        m_wasOpen = true;
    }
    ImGui::SetNextWindowSize(ImVec2(420, 300), ImGuiCond_FirstUseEver);
    // ImGui needs End even when Begin returns false, for example while the window is collapsed.
    if (!ImGui::Begin("Glyph", &open)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginTable("patterns", 2, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY,
                          ImVec2(0, 160))) {
        ImGui::TableSetupColumn("name");
        ImGui::TableSetupColumn("file");
        ImGui::TableHeadersRow();
        for (std::size_t i = 0; i < m_form.rows().size(); ++i) {
            const TPatRow& row = m_form.rows()[i];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // The row index is pushed as the ID, so two rows with the same name stay separate
            // items.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(SjisToUtf8(row.name).c_str(), false, ImGuiSelectableFlags_SpanAllColumns)) {
                m_form.selectRow(i);
                syncBoxes();
            }
            ImGui::PopID();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(SjisToUtf8(row.file).c_str());
        }
        ImGui::EndTable();
    }
    // Each edit of the name box goes to the logic at once, converted back to Shift-JIS.
    if (ImGui::InputText("name", m_name.data(), m_name.size())) m_form.setName(Utf8ToSjis(m_name.data()));
    if (ImGui::InputText("file", m_file.data(), m_file.size())) {
        m_form.setFile(Utf8ToSjis(m_file.data()));
        // After a file edit only the name box is refreshed from the logic; the file box keeps what
        // is being typed.
        CopyInto(m_name, m_form.name());
    }
    if (ImGui::Button("Add")) {
        m_form.add(Utf8ToSjis(m_file.data()));
        syncBoxes();
    }
    ImGui::SameLine();
    if (ImGui::Button("Delete")) {
        m_form.remove();
        syncBoxes();
    }
    ImGui::SameLine();
    if (ImGui::Button("Edit")) {
        // Edit opens the logic's file through the system's handler for a file URL, and does
        // nothing when fileToEdit gives none.
        if (const auto path = m_form.fileToEdit()) SDL_OpenURL(("file://" + path->string()).c_str());
    }
    ImGui::End();
}

}  // namespace varno
