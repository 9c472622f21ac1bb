// The tools' Dear ImGui windows: each reads the tools' logic and draws it; no logic lives here.
#include "tools/imgui/ToolWindows.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Text.h"
#include "runtime/Messages.h"
#include "tools/Captions.h"
#include "tools/HostTools.h"
#include "tools/ShellOpen.h"

namespace varno {
namespace {

// The result window's texts (Shift-JIS): "measurement results", the column heads "passes",
// "total ms", "average ms per pass", and the orders "by number", "by total time", "by
// average time", "by number of passes".
constexpr const char* kResults = "\x91\xaa\x92\xe8\x8c\x8b\x89\xca";
constexpr const char* kPasses = "\x92\xca\x89\xdf\x89\xf1\x90\x94";
constexpr const char* kTotal = "\x8d\x87\x8c\x76" "ms";
constexpr const char* kAverage = "1\x89\xf1\x95\xbd\x8b\xcf" "ms";
constexpr const char* kByNumber = "\x94\xd4\x8d\x86\x8f\x87";
constexpr const char* kByTotal = "\x8d\x87\x8c\x76\x8e\x9e\x8a\xd4\x8f\x87";
constexpr const char* kByAverage = "\x95\xbd\x8b\xcf\x8e\x9e\x8a\xd4\x8f\x87";
constexpr const char* kByPasses = "\x92\xca\x89\xdf\x89\xf1\x90\x94\x8f\x87";

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A looked-up text as ImGui shows it; "###id" keeps a window's identity when its caption changes.
std::string Shown(std::string_view key) { return SjisToUtf8(GetMsg(key)); }
// The part after "###" is the ID ImGui hashes, so Titled("X", "profiler") shows only "X" and the
// window keeps its place and size when the caption text changes.
std::string Titled(const std::string& caption, const char* id) { return caption + "###" + id; }

// The order a header click asks for: the percentage sorts as the total does.
TProfileOrder OrderOfColumn(int column) {
    // Indices follow the setup order below (0 No., 1 passes, 2 total, 3 %, 4 average); any other
    // index, 0 included, falls to ByNumber, and the sort direction is not read, so both directions
    // of a click give the same order.
    switch (column) {
    case 1:
        return TProfileOrder::ByPasses;
    case 2:
    case 3:
        return TProfileOrder::ByTotal;
    case 4:
        return TProfileOrder::ByAverage;
    default:
        return TProfileOrder::ByNumber;
    }
}

// Copies one field of every sample through the pointer to member into a contiguous array, since
// PlotLines reads floats in a row; scale_max FLT_MAX lets ImGui take the top of the scale from the
// data.
void PlotPhase(const char* label, const TPhaseHistory& history, float TPhaseSample::*field) {
    std::vector<float> values(history.size());
    for (std::size_t i = 0; i < history.size(); ++i) values[i] = history.at(i).*field;
    char overlay[64];
    // The overlay shows the newest sample, or 0 when the history is empty; snprintf cuts a long
    // label to fit the 64 bytes.
    std::snprintf(overlay, sizeof overlay, "%s %.2f ms", label, values.empty() ? 0.0 : static_cast<double>(values.back()));
    ImGui::PlotLines(label, values.data(), static_cast<int>(values.size()), 0, overlay, 0.0f, FLT_MAX, ImVec2(0, 48));
}

}  // namespace

// The file tools are told a dialog exists before the first frame; drawFileDialog is what takes
// their requests each frame.
TToolWindows::TToolWindows(THostTools& tools) : m_tools(tools) { m_tools.files().setDialogAvailable(true); }

// Each draw method returns at once when its window has nothing to show, so all four run every
// frame.
void TToolWindows::draw() {
    drawLoader();
    drawProfiler();
    drawAbout();
    drawFileDialog();
}

void TToolWindows::drawProfiler() {
    TTimeAnalyzer& profiler = m_tools.profiler();
    if (!profiler.resultsVisible()) return;
    // Reset to true each frame; ImGui clears it when the close box is clicked, and it is acted on
    // only after End.
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(440, 460), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(Titled(Shown(kResults), "profiler").c_str(), &open)) {
        if (ImGui::Button("Start")) profiler.reset();
        ImGui::SameLine();
        if (ImGui::Button("Stop")) profiler.showResults();
        // Pairs each caption key with its order so the four sort buttons come from one loop, each
        // on the same row after Stop.
        const struct {
            const char* key;
            TProfileOrder order;
        } orders[] = {{kByNumber, TProfileOrder::ByNumber},
                      {kByTotal, TProfileOrder::ByTotal},
                      {kByAverage, TProfileOrder::ByAverage},
                      {kByPasses, TProfileOrder::ByPasses}};
        for (const auto& o : orders) {
            ImGui::SameLine();
            if (ImGui::Button(Shown(o.key).c_str())) profiler.sortBy(o.order);
        }

        // ScrollY with the 220-pixel height gives a scrolling body; the scroll freeze below keeps
        // the header row in view.
        const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                      ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
        // Five columns are set up below and each row is read at indices 0 to kProfileColumns-1, so
        // every row must hold at least that many texts.
        if (ImGui::BeginTable("sections", kProfileColumns, flags, ImVec2(0, 220))) {
            ImGui::TableSetupScrollFreeze(0, 1);
            // DefaultSort makes "No." the first sort column, so the first specs ImGui reports map
            // to ByNumber.
            ImGui::TableSetupColumn("No.", ImGuiTableColumnFlags_DefaultSort, 36);
            ImGui::TableSetupColumn(Shown(kPasses).c_str(), 0, 70);
            ImGui::TableSetupColumn(Shown(kTotal).c_str(), 0, 80);
            ImGui::TableSetupColumn("%", 0, 70);
            ImGui::TableSetupColumn(Shown(kAverage).c_str(), 0, 90);
            ImGui::TableHeadersRow();
            // ImGui marks the specs dirty on the first frame and on each header click; clearing
            // the flag sorts once per change, not every frame, and with no specs the order stays
            // as it is.
            if (ImGuiTableSortSpecs* sort = ImGui::TableGetSortSpecs(); sort != nullptr && sort->SpecsDirty) {
                if (sort->SpecsCount > 0) profiler.sortBy(OrderOfColumn(sort->Specs[0].ColumnIndex));
                sort->SpecsDirty = false;
            }
            // Rows are read after the sort call, so a header click shows its order in the same
            // frame.
            for (const auto& row : profiler.rows()) {
                ImGui::TableNextRow();
                for (int c = 0; c < kProfileColumns; ++c) {
                    ImGui::TableSetColumnIndex(c);
                    ImGui::TextUnformatted(row[static_cast<std::size_t>(c)].c_str());
                }
            }
            ImGui::EndTable();
        }

        const TPhaseHistory& history = profiler.history();
        ImGui::Text("Last %d passes of the frame loop", static_cast<int>(history.size()));
        // The labels double as ImGui IDs, so the three plots need distinct labels within the
        // window.
        PlotPhase("script", history, &TPhaseSample::scriptMs);
        PlotPhase("draw", history, &TPhaseSample::drawMs);
        PlotPhase("sound fill", history, &TPhaseSample::soundMs);
    }
    // End is called whatever Begin returned, as ImGui requires.
    ImGui::End();
    // Hiding is left to the profiler, so the next frame returns early at the resultsVisible check.
    if (!open) profiler.setResultsVisible(false);
}

void TToolWindows::drawAbout() {
    const std::optional<TAboutInfo>& info = m_tools.about();
    if (!info) return;
    const TCaptionTable& captions = Captions();
    // Looks each caption up by its key in the About table and converts it from Shift-JIS.
    const auto label = [&](std::string_view key) { return SjisToUtf8(captions.text(TCaptionWindow::About, key)); };
    bool open = true;
    // Appearing places it at 60,60 each time it opens; the user can move it after that.
    ImGui::SetNextWindowPos(ImVec2(60, 60), ImGuiCond_Appearing);
    const std::string title = Titled(label("Application Properties"), "about");
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted(info->labelTitle.c_str());
        ImGui::TextUnformatted(label("This Program is created with").c_str());
        ImGui::Separator();
        const struct {
            const char* key;
            // References to info's strings; the array lives only for the loop below while info
            // stays alive.
            const std::string& value;
        } rows[] = {{"Title", info->title}, {"Version", info->version}, {"Author", info->author},
                    {"Mail", info->mail},   {"License", info->cond}};
        for (const auto& row : rows) ImGui::Text("%s: %s", label(row.key).c_str(), SjisToUtf8(row.value).c_str());
        // The address opens in the browser when clicked.
        ImGui::Text("%s:", label("URL").c_str());
        ImGui::SameLine();
        const std::string web = SjisToUtf8(info->web);
        // An empty address is shown as one space; the size is the text's own, so only the address,
        // not the whole row, takes the click, and the unconverted info->web is what is opened.
        if (ImGui::Selectable(web.empty() ? " " : web.c_str(), false, ImGuiSelectableFlags_None, ImGui::CalcTextSize(web.c_str()))) {
            OpenWithShell(info->web);
        }
        // appId and kerId are joined by the "." caption.
        ImGui::Text("%s: %s%s%s", label("AppID").c_str(), info->appId.c_str(), label(".").c_str(), info->kerId.c_str());
        // Only the banner's file name is shown, greyed.
        if (info->banner) ImGui::TextDisabled("%s", info->banner->filename().string().c_str());
        // OK ends the same way as the close box: closeAbout after End.
        if (ImGui::Button("OK")) open = false;
    }
    ImGui::End();
    if (!open) m_tools.closeAbout();
}

void TToolWindows::drawLoader() {
    const TLoaderWindow& loader = m_tools.loader();
    if (!loader.visible()) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Always with pivot 0.5,0.5 centres the splash on the main viewport every frame.
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A white background and no padding let the picture area start at the window's corner; both
    // pushes are popped after End.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // No close box: the splash goes only when loader.visible() turns false.
    if (ImGui::Begin("###loader", nullptr, flags)) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const auto width = static_cast<float>(loader.pictureWidth());
        const auto height = static_cast<float>(loader.pictureHeight());
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddText(ImVec2(at.x + 16, at.y + height / 2 - 20), IM_COL32(40, 40, 40, 255), "Varno System");
        draw->AddText(ImVec2(at.x + 16, at.y + height / 2), IM_COL32(40, 40, 40, 255), "Now Loading.....");
        // The colour's low byte is red, then green, then blue: 0x00FF8000 gives red 0, green 0x80,
        // blue 0xFF; alpha is always 255.
        const std::uint32_t c = TLoaderWindow::kBarColour;
        // The bar fills the bottom kBarHeight pixels, from the left edge out to progressWidth.
        draw->AddRectFilled(ImVec2(at.x, at.y + height - TLoaderWindow::kBarHeight),
                            ImVec2(at.x + static_cast<float>(loader.progressWidth()), at.y + height),
                            IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255));
        // Draw-list calls do not grow the window, so Dummy reserves the picture's size for
        // AlwaysAutoResize.
        ImGui::Dummy(ImVec2(width, height));
    }
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void TToolWindows::drawFileDialog() {
    // A new request replaces any dialog already open, and the text box is emptied so a former
    // entry is not offered again.
    if (auto request = m_tools.files().takeDialogRequest()) {
        m_dialog = std::move(request);
        m_path.fill(0);
    }
    if (!m_dialog) return;
    bool open = true;
    ImGui::SetNextWindowPos(ImVec2(80, 80), ImGuiCond_Appearing);
    bool chosen = false;
    // The title comes from the request, but the fixed "openfile" ID keeps it one window across
    // requests.
    if (ImGui::Begin(Titled(SjisToUtf8(m_dialog->title), "openfile").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(SjisToUtf8(m_dialog->filter).c_str());
        ImGui::SetNextItemWidth(360);
        // EnterReturnsTrue reports only Enter, which then acts as OK.
        if (ImGui::InputText("##path", m_path.data(), m_path.size(), ImGuiInputTextFlags_EnterReturnsTrue)) chosen = true;
        if (ImGui::Button("OK")) chosen = true;
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) open = false;
    }
    ImGui::End();
    // OK with an empty box leaves the dialog open; a chosen path goes back to Shift-JIS before
    // handOver, then openFile.
    if (chosen && m_path[0] != 0) {
        m_dialog.reset();
        m_tools.files().handOver(Utf8ToSjis(m_path.data()));
        m_tools.files().openFile();
    } else if (!open) {
        m_dialog.reset();
    }
}

void InstallImGuiJapaneseFont() {
    ImGuiIO& io = ImGui::GetIO();
    // Once any font exists it returns, so a second call does nothing: AddFontDefault below already
    // makes the count nonzero.
    if (io.Fonts->Fonts.Size != 0) return;
    std::error_code error;
    // The default font goes in before the file check, so the atlas is never empty even without the
    // Japanese file.
    io.Fonts->AddFontDefault();
    // With the error_code overload, a permission or I/O failure counts as a missing file instead
    // of throwing.
    if (!std::filesystem::is_regular_file(kJapaneseFont, error)) return;
    ImFontConfig merge;
    // MergeMode puts the Japanese glyphs into the default font rather than a second font; 13
    // pixels matches the default font's size.
    merge.MergeMode = true;
    io.Fonts->AddFontFromFileTTF(kJapaneseFont, 13.0f, &merge, io.Fonts->GetGlyphRangesJapanese());
}

}  // namespace varno
