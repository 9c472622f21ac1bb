// The natives of the kernel class System: leaving the program, version, locale, frame rate, stack size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Forward.h"
#include "runtime/Kernel.h"
#include "runtime/Native.h"

namespace varno {

class TFrameLoop;

// What the System natives act on. The window layer fills it in; headless the defaults
// apply: closing the main window ends the process at once (output flushed), and the
// frame rate is kept here for the frame loop to come.
struct TSystemHost final : TKernelPart {
    std::function<void()> closeMainWindow;  // empty: flush standard output and end the process
    std::function<bool(const std::string&)> startProgram;  // empty: posix_spawn of the file
    TFrameLoop* frameLoop = nullptr;  // when there is one, the frame rate goes to it
    int framePeriod = 17;              // milliseconds, without a frame loop
    int frameSkipCap = 7;              // most frames in one batch, without a frame loop
};
TSystemHost& SystemHost();

// The version number scripts see (1.23).
constexpr std::int32_t kSystemVersion = 1230;

// Registers the natives of the class System (leaving the program, starting the IDE, the
// version, the locale, the stack size of new processes and the frame rate).
void RegisterSystemNatives(TNativeRegistry& natives);

}  // namespace varno
