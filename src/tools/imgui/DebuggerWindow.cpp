// The debugger window with Dear ImGui: controls, listings and views of the model; no logic lives here.
#include "tools/imgui/DebuggerWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"
#include "tools/debugger/DebuggerModel.h"

namespace varno {
namespace {

void Copy(std::array<char, 64>& to, const std::string& text) {
    // snprintf cuts the text off at 63 characters and always ends the buffer with a NUL.
    std::snprintf(to.data(), to.size(), "%s", text.c_str());
}

// Lines of the system's text (Shift-JIS) in a scrolling child.
void Lines(const char* id, const TLines& lines, float height = 0) {
    // A height of 0 fills the rest of the region; the border is drawn, and the horizontal
    // scrollbar keeps long lines whole.
    ImGui::BeginChild(id, ImVec2(0, height), true, ImGuiWindowFlags_HorizontalScrollbar);
    // Each line is converted because Dear ImGui draws UTF-8.
    for (const std::string& line : lines) ImGui::TextUnformatted(SjisToUtf8(line).c_str());
    ImGui::EndChild();
}

}  // namespace

TDebuggerWindow::TDebuggerWindow(TDebuggerModel& model, TDebuggerHost host) : m_model(model), m_host(host) {
    // The break field's text is copied into the edit buffer so the input box starts with the
    // model's value.
    Copy(m_break, m_model.breakField());
}

// The host's window uses this as its caption, since the window drawn here has no title bar in that
// mode.
const char* TDebuggerWindow::caption() const { return m_model.paused() ? "FormDebug - Stopping" : "FormDebug"; }

void TDebuggerWindow::draw() {
    bool shown = false;
    if (m_host == TDebuggerHost::OwnWindow) {
        // The whole window, without a title bar: the system's window carries the caption.
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
        // A null open flag means there is no close button in this mode.
        shown = ImGui::Begin("###debugger", nullptr, flags);
    } else {
        // A pause brings the window up by itself.
        if (m_model.paused()) m_open = true;
        // A closed window draws nothing until the next pause reopens it.
        if (!m_open) return;
        ImGui::SetNextWindowSize(ImVec2(600, 560), ImGuiCond_FirstUseEver);
        // Dear ImGui ignores the text before "###" when it builds the ID, so both titles name the
        // same window, which keeps its position, size and open state.
        const char* title = m_model.paused() ? "FormDebug - Stopping###debugger" : "FormDebug###debugger";
        // The close button writes false into m_open.
        shown = ImGui::Begin(title, &m_open);
    }
    if (shown) {
        drawControls();
        if (ImGui::BeginTabBar("views")) {
            if (ImGui::BeginTabItem("Code")) {
                drawCode();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Frames")) {
                drawFrames();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Objects")) {
                drawObjects();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Resources")) {
                drawResources();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Breakpoints")) {
                drawBreakpoints();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Script profiler")) {
                drawScriptProfiler();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Console")) {
                Lines("console", {m_model.console()});
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    // End must follow every Begin in Dear ImGui, even when Begin returned false.
    ImGui::End();
}

void TDebuggerWindow::drawControls() {
    ImGui::TextUnformatted(m_model.paused() ? SjisToUtf8(m_model.where()).c_str() : "running");
    // A local copy lets the checkbox edit the value; the model is set only when the box changes.
    bool autoRun = m_model.autoRun();
    if (ImGui::Checkbox("自動実行 (run automatically)", &autoRun)) m_model.setAutoRun(autoRun);
    if (ImGui::Button("ステップ実行")) m_model.step();
    // IsItemHovered refers to the button just drawn, so each tooltip gives the English for the
    // label before it.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("step one instruction");
    ImGui::SameLine();
    if (ImGui::Button("Step line")) m_model.stepLine();
    ImGui::SameLine();
    if (ImGui::Button("実行")) m_model.run();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("run");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    // Every edit is copied into the model's break field, so runUntil reads the current text.
    if (ImGui::InputText("##break", m_break.data(), m_break.size())) m_model.breakField() = m_break.data();
    ImGui::SameLine();
    if (ImGui::Button("まで実行")) {
        try {
            // The old message is cleared first, so a successful run leaves no error shown.
            m_error.clear();
            m_model.runUntil();
        } catch (const EVarno& e) {
            m_error = SjisToUtf8(e.what());
        }
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("run until the address");
    ImGui::SameLine();
    if (ImGui::Button("停止")) m_model.halt();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("halt the current process");
    if (ImGui::Button("Start")) m_model.profilerStart();
    ImGui::SameLine();
    if (ImGui::Button("Stop")) m_model.profilerStop();
    ImGui::SameLine();
    if (ImGui::Button("GC")) m_model.collectGarbage();
    if (!m_error.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", m_error.c_str());
}

void TDebuggerWindow::drawCode() {
    // The listing takes 45 percent of the available height; the source and stack panes share the
    // rest.
    ImGui::BeginChild("listing", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.45f), true);
    const TLines& listing = m_model.listing();
    for (std::size_t i = 0; i < listing.size(); ++i) {
        // Indexed IDs let identical listing lines coexist as separate selectables.
        ImGui::PushID(static_cast<int>(i));
        // Only the first line shows as selected, and only while paused.
        if (ImGui::Selectable(SjisToUtf8(listing[i]).c_str(), i == 0 && m_model.paused())) {
            m_model.clickListing(i);
            // clickListing may change the break field, so the edit buffer is refreshed from it.
            Copy(m_break, m_model.breakField());
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    // The source pane is 120 pixels high and appears only when there is source to show.
    if (!m_model.source().empty()) Lines("source", m_model.source(), 120);
    Lines("stack", m_model.stack());
}

void TDebuggerWindow::drawFrames() {
    ImGui::BeginChild("frames", ImVec2(0, 0), true);
    // A running counter gives each frame its own ID even when frame titles repeat.
    int id = 0;
    for (const TFrameView& frame : m_model.frames()) {
        ImGui::PushID(id++);
        if (ImGui::TreeNodeEx(SjisToUtf8(frame.title).c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const std::string& variable : frame.variables) ImGui::TextUnformatted(SjisToUtf8(variable).c_str());
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void TDebuggerWindow::drawObjects() {
    ImGui::SetNextItemWidth(200);
    ImGui::InputText("class", m_class.data(), m_class.size());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    ImGui::InputText("method", m_method.data(), m_method.size());
    ImGui::SameLine();
    if (ImGui::Button("BDispCode")) m_model.showCode(m_class.data(), m_method.data());
    ImGui::SameLine();
    if (ImGui::Button("EvalCache")) m_model.showEvalCache();
    Lines("objects", m_model.objects());
}

void TDebuggerWindow::drawResources() {
    // A button press or an empty list triggers listResources, so the list fills on first view;
    // while it stays empty, every frame asks again.
    if (ImGui::Button("Refresh") || m_model.resources().empty()) m_model.listResources();
    Lines("resources", m_model.resources());
}

void TDebuggerWindow::drawBreakpoints() {
    ImGui::SetNextItemWidth(300);
    // With EnterReturnsTrue, this is true only when Enter is pressed, not on each keystroke.
    const bool entered = ImGui::InputText("FILE:LINE", m_newBreakpoint.data(), m_newBreakpoint.size(),
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    // An empty buffer adds nothing. On success the buffer is emptied; on failure its text is kept
    // so it can be corrected.
    if ((ImGui::Button("Add") || entered) && m_newBreakpoint[0] != 0) {
        try {
            m_error.clear();
            m_model.addBreakpoint(m_newBreakpoint.data());
            m_newBreakpoint[0] = 0;
        } catch (const EVarno& e) {
            m_error = SjisToUtf8(e.what());
        }
    }
    // Resolution runs every frame while this tab is shown, so breakpoints on classes loaded later
    // pick up their location.
    m_model.resolveBreakpoints();
    const auto& points = m_model.breakpoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool remove = ImGui::SmallButton("x");
        ImGui::SameLine();
        ImGui::Text("%s:%d  %s", points[i].file.c_str(), points[i].line,
                    points[i].resolved.empty() ? "(not loaded yet)" : points[i].resolved.front().unit.c_str());
        ImGui::PopID();
        if (remove) {
            m_model.removeBreakpoint(i);
            // The loop stops after a removal because the remaining indexes have shifted; the list
            // is drawn afresh next frame.
            break;
        }
    }
}

void TDebuggerWindow::drawScriptProfiler() {
    TScriptProfiler& profiler = m_model.scriptProfiler();
    if (profiler.running()) {
        if (ImGui::Button("Stop profiling")) profiler.stop();
    } else if (ImGui::Button("Start profiling")) {
        profiler.start();
    }
    ImGui::SameLine();
    // The count is cast to long long to match %lld.
    ImGui::Text("%lld instructions, %.1f ms", static_cast<long long>(profiler.instructions()), profiler.measuredMs());
    // These rows arrive sorted by instruction count, then ties by name, and are re-sorted below
    // each frame to follow the table header.
    std::vector<TScriptProfiler::TMethodRow> rows = profiler.methods();
    const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
                                  ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable;
    if (ImGui::BeginTable("methods", 4, flags, ImVec2(0, ImGui::GetContentRegionAvail().y * 0.55f))) {
        ImGui::TableSetupColumn("method");
        // Instructions is the starting sort column, descending when first chosen.
        ImGui::TableSetupColumn("instructions", ImGuiTableColumnFlags_DefaultSort | ImGuiTableColumnFlags_PreferSortDescending);
        ImGui::TableSetupColumn("self ms", ImGuiTableColumnFlags_PreferSortDescending);
        ImGui::TableSetupColumn("total ms", ImGuiTableColumnFlags_PreferSortDescending);
        // Freezing one row keeps the header visible while the rows scroll.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableHeadersRow();
        if (const ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs(); specs != nullptr && specs->SpecsCount > 0) {
            // Only the first sort spec is used. stable_sort keeps the order from methods() among
            // equal values.
            const int column = specs->Specs[0].ColumnIndex;
            const bool ascending = specs->Specs[0].SortDirection == ImGuiSortDirection_Ascending;
            std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
                double x = 0;
                double y = 0;
                // The name column compares class and method joined without a dot.
                if (column == 0) return ascending ? a.cls + a.method < b.cls + b.method : a.cls + a.method > b.cls + b.method;
                if (column == 1) x = static_cast<double>(a.instructions), y = static_cast<double>(b.instructions);
                if (column == 2) x = a.selfMs, y = b.selfMs;
                if (column == 3) x = a.totalMs, y = b.totalMs;
                return ascending ? x < y : x > y;
            });
        }
        for (const auto& row : rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // Class code rows show the class name alone.
            ImGui::TextUnformatted(SjisToUtf8(row.method.empty() ? row.cls : row.cls + "." + row.method).c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%lld", static_cast<long long>(row.instructions));
            ImGui::TableNextColumn();
            ImGui::Text("%.2f", row.selfMs);
            ImGui::TableNextColumn();
            ImGui::Text("%.2f", row.totalMs);
        }
        ImGui::EndTable();
    }
    // The call tree, children by time.
    const auto& tree = profiler.tree();
    // The tree is empty until the profiler has first started.
    if (tree.empty()) return;
    ImGui::BeginChild("tree", ImVec2(0, 0), true);
    struct TDraw {
        const std::vector<TScriptProfiler::TTreeNode>& nodes;
        // Deep recursion in a script must not become deep recursion here.
        void node(std::size_t index, int depth) const {
            const auto& n = nodes[index];
            // Below depth 64 a single "..." stands for the whole subtree.
            if (depth > 64) {
                ImGui::TextUnformatted("...");
                return;
            }
            char label[512];
            // The "###index" suffix keeps each node's ID fixed while its time text changes from
            // frame to frame.
            std::snprintf(label, sizeof label, "%.2f ms  %s###%zu", n.ms, SjisToUtf8(n.name).c_str(), index);
            // Nodes without children are leaves; the others start open.
            const ImGuiTreeNodeFlags flags = n.children.empty() ? ImGuiTreeNodeFlags_Leaf : ImGuiTreeNodeFlags_DefaultOpen;
            if (ImGui::TreeNodeEx(label, flags)) {
                std::vector<std::size_t> children = n.children;
                std::sort(children.begin(), children.end(),
                          [this](std::size_t a, std::size_t b) { return nodes[a].ms > nodes[b].ms; });
                for (std::size_t c : children) node(c, depth + 1);
                ImGui::TreePop();
            }
        }
    };
    TDraw{tree}.node(0, 0);
    ImGui::EndChild();
}

}  // namespace varno
