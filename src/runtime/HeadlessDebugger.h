// THeadlessDebugger: the debugger of runs without a window, which reports on standard error and goes on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "runtime/Trap.h"

namespace varno {

// Complete rather than a stub: every pause is written out in full (tests and batch runs
// read it), every sample is counted.
class THeadlessDebugger final : public IDebugger {
public:
    // Writes the pause to standard error and lets execution go on: first the line
    // "debugger pause: no debugger window (headless); running on", then the reason and
    // source position, the stack dump and the locals of the innermost frame. A step
    // budget that ran out becomes unlimited again.
    void pause(TProcess& process, TPauseReason reason) override;
    // Counts one sample for the function the process is running: "Class.method", or the
    // class's dotted name for its own code.
    void sample(TProcess& process) override;

    // Keeps the printed texts as the console would show them (standard output already
    // has them), up to the last kConsoleBytes bytes.
    void printed(std::string_view text) override;

    static constexpr std::size_t kConsoleBytes = 64 * 1024;

    const std::map<std::string, std::int64_t>& samples() const { return m_samples; }
    void clearSamples() { m_samples.clear(); }
    const std::string& console() const { return m_console; }

private:
    std::map<std::string, std::int64_t> m_samples;
    std::string m_console;
};

}  // namespace varno
