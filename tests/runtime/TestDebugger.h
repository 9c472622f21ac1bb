// A debugger for tests: pauses and samples call back into the test; installed while it lives.
#pragma once

#include <functional>

#include "runtime/Kernel.h"
#include "runtime/ProcessGlobals.h"
#include "runtime/Trap.h"

namespace varno::test {

class TTestDebugger final : public IDebugger {
public:
    TTestDebugger() { ProcessGlobals().debugger = this; }
    ~TTestDebugger() override { ProcessGlobals().debugger = nullptr; }
    TTestDebugger(const TTestDebugger&) = delete;
    TTestDebugger& operator=(const TTestDebugger&) = delete;

    void pause(TProcess& process, TPauseReason reason) override {
        if (onPause) onPause(process, reason);
    }
    void sample(TProcess& process) override {
        if (onSample) onSample(process);
    }
    void printed(std::string_view text) override { console += text; }

    std::function<void(TProcess&, TPauseReason)> onPause;
    std::function<void(TProcess&)> onSample;
    std::string console;  // every printed text, back to back
};

}  // namespace varno::test
