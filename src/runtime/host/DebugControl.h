// IDebugControl: the debugger window's automatic-run switch, which the frame loop obeys.
#pragma once

namespace varno {

// Frames run only while automatic run is on. The loader window turns it on once start-up
// has finished, the screen's pause command toggles it, and the debugger window shows it
// as a check box. (The debugger pause itself, inside a process run, is another matter.)
class IDebugControl {
public:
    virtual ~IDebugControl() = default;
    virtual bool autoRun() = 0;
    virtual void setAutoRun(bool on) = 0;
};

}  // namespace varno
