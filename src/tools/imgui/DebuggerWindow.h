// TDebuggerWindow: the debugger window drawn with Dear ImGui; what it shows and does is the model's.
#pragma once

#include <array>
#include <string>

namespace varno {

class TDebuggerModel;

// Where the debugger is drawn: floating among the main window's ImGui windows (with a title
// bar and a close box of its own), or filling a top-level window of its own, whose caption
// and close box are the system's.
enum class TDebuggerHost { Floating, OwnWindow };

// Draws the debugger (code from the current instruction, stack, frames with their
// variables, source, objects, resources, breakpoints, the script profiler, console) and
// turns its buttons into the model's commands. Call once per window frame between
// ImGui's NewFrame and Render; during a pause the model's nested loop draws it too.
class TDebuggerWindow {
public:
    explicit TDebuggerWindow(TDebuggerModel& model, TDebuggerHost host = TDebuggerHost::Floating);

    // Floating: whether it is drawn. In a window of its own it is drawn whenever that
    // window draws, and the window is opened and closed instead.
    void open() { m_open = true; }
    bool isOpen() const { return m_open; }
    void setHost(TDebuggerHost host) { m_host = host; }
    // The caption (UTF-8): "FormDebug - Stopping" during a pause, else "FormDebug".
    const char* caption() const;
    void draw();

private:
    void drawControls();
    void drawCode();
    void drawFrames();
    void drawObjects();
    void drawResources();
    void drawBreakpoints();
    void drawScriptProfiler();

    TDebuggerModel& m_model;
    TDebuggerHost m_host;
    bool m_open = false;
    std::array<char, 64> m_break{};
    std::array<char, 256> m_class{};
    std::array<char, 128> m_method{};
    std::array<char, 512> m_newBreakpoint{};
    std::string m_error;
};

}  // namespace varno
