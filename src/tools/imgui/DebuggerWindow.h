// TDebuggerWindow: the debugger window drawn with Dear ImGui; what it shows and does is the model's.
#pragma once

#include <array>
#include <string>

namespace varno {

class TDebuggerModel;

// Draws the debugger (code from the current instruction, stack, frames with their
// variables, source, objects, resources, breakpoints, the script profiler, console) and
// turns its buttons into the model's commands. Call once per window frame between
// ImGui's NewFrame and Render; during a pause the model's nested loop draws it too.
class TDebuggerWindow {
public:
    explicit TDebuggerWindow(TDebuggerModel& model);

    void open() { m_open = true; }
    bool isOpen() const { return m_open; }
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
    bool m_open = false;
    std::array<char, 64> m_break{};
    std::array<char, 256> m_class{};
    std::array<char, 128> m_method{};
    std::array<char, 512> m_newBreakpoint{};
    std::string m_error;
};

}  // namespace varno
