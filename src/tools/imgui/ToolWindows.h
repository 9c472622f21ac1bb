// TToolWindows: the tools' windows drawn with Dear ImGui: profiler results, About, loader splash, file dialog.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "tools/FileOpener.h"

namespace varno {

class THostTools;

// Draws what the tools have open; call once per window frame between ImGui's NewFrame
// and Render. Holds only the state of the widgets (the file dialog's text box); what the
// windows show comes from the tools and the caption table.
class TToolWindows {
public:
    explicit TToolWindows(THostTools& tools);

    void draw();

private:
    void drawProfiler();
    void drawAbout();
    void drawLoader();
    void drawFileDialog();

    THostTools& m_tools;
    std::optional<TFileDialogRequest> m_dialog;
    std::array<char, 1024> m_path{};
};

// Adds a Japanese font (IPA Gothic) to Dear ImGui's default font, so that the host's
// Japanese captions show. Call after ImGui's context exists and before its first frame;
// nothing when fonts were already added or the font file is missing.
void InstallImGuiJapaneseFont();

}  // namespace varno
